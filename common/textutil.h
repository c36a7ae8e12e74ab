// Small text, number, name and file helpers used all over the suite, and the
// filter that cleans descriptions of colour codes, ANSI sequences, pipe codes
// and high ASCII. Characters are code page 437 bytes; "letter" means A-Z and
// a-z only. Results are short strings: never longer than 255 characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings.h"

namespace plat {
class DirHandle;
}

inline constexpr size_t kMaxString = 255;

// The first max characters of s (the cut every short-string field makes).
std::string CutString(std::string_view s, size_t max = kMaxString);

// ---- Strings and numbers ----------------------------------------------------
std::string UpperCase(std::string_view s);   // only a-z change
std::string LowerCase(std::string_view s);   // only A-Z change
std::string TrimSpaces(std::string_view s);  // leading/trailing character 32 only
std::string CharString(char c, int count);   // count is clamped to 0..255
// The parts joined, the result sized once. A literal in front of a returned
// string ("[" + f()) makes the string move its bytes to insert at the front,
// which g++ 12 at -O3 also misreads as an overlapping copy (-Wrestrict).
std::string Concat(std::initializer_list<std::string_view> parts);
// Fill up to width, then cut to exactly width (PadLeft keeps the first width
// characters).
std::string PadRight(std::string_view s, char fill, int width);
std::string PadLeft(std::string_view s, char fill, int width);
std::string IntToStr(int32_t n);
// Decimal with optional leading spaces and one sign; 0 when the text is not a
// valid number or does not fit 16 bits.
int16_t StrToInt(std::string_view s);
std::string TwoDigits(int n);
// TwoDigits(n) added to out.
void AppendTwoDigits(std::string& out, int n);  // 7 -> "07", 12 -> "12"
int FullYear(int twoDigitYear);                 // below 70: 20xx, else 19xx
// A calendar day: the lists' days have a full year (1970, 2024, ...); a date
// read from a text has its year as written.
struct ListDay {
  int year = 1980;
  int month = 1;
  int day = 1;
};
// The three numbers of a typed date: each field ends at ".", "-" or "/", and
// none reaches past the 8th character; each is read with StrToInt. They come
// back as day, month and year in the order of dateFormat (DateOrderOfSetting;
// any other value: day first), the year as typed.
ListDay ReadTypedDate(std::string_view text, int dateFormat);
// The orders of a date's parts. Each file and setting numbers them its own
// way, so every caller turns its own code into one of these.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };
// The order of a date format of DUV.CFG (DateFormat, AllFilesDateFormat):
// 0 day.month.year, 1 month.day.year, 2 year.month.day; nullopt for any other.
std::optional<DateOrder> DateOrderOfSetting(int dateFormat);
// The order of an area's FILES.BBS by its date code in FILECFG.PRO: 0
// month-day-year, 1 year-month-day, 2 day-month-year; nullopt for any other.
std::optional<DateOrder> DateOrderOfArea(int dateCode);
// The three parts of a date written in the order, as a day.
ListDay DateInOrder(int first, int second, int third, DateOrder order);
// The three parts as TwoDigits in that order, sep between them (none when sep
// is character 0). The caller cuts the year to two digits where it wants them.
std::string JoinDate(int day, int month, int year, DateOrder order, char sep);
// The same, added to out (for callers that build long texts).
void AppendDate(std::string& out, int day, int month, int year, DateOrder order, char sep);
// Compact size with unit, at least 4 characters: "  0b", "999b", "0.9k",
// "  1k", "1024k", "1.0M".
std::string FormatSize(int32_t bytes);
// Decimal with comma (DUV.CFG's CommaChar) between groups of three digits
// (none when it is character 0); 64 bits, so that drive and board totals past
// 2 GB show their true figure.
std::string FormatThousands(int64_t n, char comma);

// ---- Names and paths ---------------------------------------------------------
struct NameParts {
  std::string base;  // before the first ".", cut to the caller's field size
  std::string ext;   // at most 3 characters after it, trailing spaces removed
};
NameParts SplitName(std::string_view name, size_t baseMax = kMaxString);
// The text after the last "\", "/" or ":"; empty when the path ends in one.
std::string FileNamePart(std::string_view path);
// A directory name ends in "\" or "/".
bool EndsWithSeparator(std::string_view path);
std::string WithSeparator(std::string_view path);  // "\" added unless one ends it ("/" to a host path)
// The path without the one separator that ends it; a lone separator stays.
std::string WithoutSeparator(std::string_view path);
// DOS wildcard test ("*", "*.", "?"), case-sensitive: callers upper-case both
// sides where case must not matter. An empty name never matches.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---- Files and drives (full DOS paths) ----------------------------------------
// A file of that name is present and can be opened for reading.
bool FileExists(std::string_view fileName);
// Creates dir (no trailing backslash) and every missing parent.
bool MakeDirPath(std::string_view dir);
// Creates an empty file (truncating), creating its directory first if needed.
// Throws plat::IoError when the directory exists but the file cannot be made.
bool CreateFileWithPath(std::string_view fileName);
// New date for the file; its time of day stays. Throws plat::IoError.
void SetFileDate(std::string_view fileName, int day, int month, int year);
// A DOS 8.3 name made from a name DOS cannot hold: upper case, DOS
// characters only (others, and every dot but the last, dropped), the first 8
// before the dot and 3 after it; serial n > 0 ends the name in "~n" instead.
// "a long name.txt" gives ALONGNAM.TXT, serial 1 ALONGN~1.TXT.
std::string DosNameFor(std::string_view longName, int serial);

// Appends one line (its bytes as given) to a log file: opened for appending
// and created only when missing, never truncated; a FIFO with a reader or a
// character device (/dev/null, a console) is written as it is, and an open
// never blocks. Throws plat::IoError when the line cannot be written.
void AppendToLog(std::string_view fileName, std::string_view line);
// The same for the file called name in a directory held open (shown as
// fileName in an error).
void SetFileDate(plat::DirHandle& dir, std::string_view name, std::string_view fileName, int day, int month,
                 int year);
// The drive letter (any case) is a CD-ROM drive.
bool IsCDROMDrive(char letter);

// ---- Description filter -------------------------------------------------------
// What the description filter removes and translates, taken from the settings
// once by the caller.
struct DescriptionFilter {
  bool pcb = false;            // FilterPCB: "@Xhh" colour codes
  bool ansi = false;           // FilterANSI: ANSI sequences
  bool pipe = false;           // FilterPipe: "|x" pipe codes
  bool translateHigh = false;  // characters above 127 become their HighAsciiTable entry
  std::array<char, kHighAsciiEntries> highAscii{};
};
DescriptionFilter DescriptionFilterOf(const Settings& s, bool translateHigh);

// Removes what the filter names and characters 0-7 (always).
std::string FilterDescription(std::string_view text, const DescriptionFilter& filter);
// The same with the switches and table of the given settings.
std::string FilterDescription(std::string_view text, bool translateHigh, const Settings& s);
// The text holds something FilterDescription would change besides the cut to
// kMaxString: when false, the first kMaxString characters are the result.
bool DescriptionNeedsFilter(std::string_view text, const DescriptionFilter& filter);
bool DescriptionNeedsFilter(std::string_view text, bool translateHigh, const Settings& s);
