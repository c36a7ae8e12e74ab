/*
 * Supplies the suite's basic conversions of text, numbers, dates and file names, plus file chores
 * that go through the plat layer. Many text helpers end in CutString, which holds their results to
 * the short-string width. Dates pass through one neutral DateOrder: a caller turns its own numeric
 * code into it, then DateInOrder reads parts and AppendDate writes them. The description filter
 * first tests a text against a table built at compile time and only walks it character by
 * character when something matches. Nothing is remembered between calls, and settings arrive as
 * parameters.
 */
#include "common/textutil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/settings.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"

std::string CutString(std::string_view s, size_t max) {
  return std::string(s.substr(0, std::min(max, s.size())));
}

// ---- Strings and numbers ----------------------------------------------------

std::string UpperCase(std::string_view s) {
  std::string out = CutString(s);
  for (char& c : out) c = plat::AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out = CutString(s);
  for (char& c : out) c = plat::AsciiLower(c);
  return out;
}

std::string TrimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return CutString(s.substr(b, e - b + 1));
}

// Clamping happens before the cast, because a negative int turned into size_t would become a huge
// width. So -3 gives 0 and 300 gives 255.
static size_t ClampWidth(int n) {
  return static_cast<size_t>(std::clamp(n, 0, static_cast<int>(kMaxString)));
}

// Unlike the case and padding helpers, the result is not cut to kMaxString; it keeps the full
// length of its parts.
std::string Concat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string s;
  s.reserve(size);
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string CharString(char c, int count) { return std::string(ClampWidth(count), c); }

std::string PadRight(std::string_view s, char fill, int width) {
  size_t w = ClampWidth(width);
  // The cut comes first, so out is never longer than w and the subtraction in the next line cannot
  // wrap below zero.
  std::string out = CutString(s, w);
  out.append(w - out.size(), fill);
  return out;
}

std::string PadLeft(std::string_view s, char fill, int width) {
  size_t w = ClampWidth(width);
  if (s.size() >= w) return CutString(s, w);
  std::string out(w - s.size(), fill);
  out.append(s);
  return out;
}

std::string IntToStr(int32_t n) { return std::to_string(n); }

// Anything after the digits, even a trailing space, makes the whole text invalid. Since 0 also
// stands for bad input, a caller cannot tell "0" from "12x".
int16_t StrToInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Empty text, blanks alone or a lone sign end here, before the digit loop could take them for a
  // number.
  if (i == s.size()) return 0;
  int32_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    value = value * 10 + (s[i] - '0');
    // Checked after each digit, so value stays small enough that the next multiplication cannot
    // overflow 32 bits. The limit is 32768, not 32767, to let "-32768" through; the positive
    // "32768" is turned away after the sign is applied.
    if (value > 32768) return 0;
  }
  if (negative) value = -value;
  if (value > 32767) return 0;
  return static_cast<int16_t>(value);
}

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() == 1 ? "0" + s : s;
}

// Values 0 to 99 are written as two characters without a temporary string. Others go through
// TwoDigits, which pads but never cuts: 2024 stays "2024" and -5 stays "-5".
void AppendTwoDigits(std::string& out, int n) {
  if (n < 0 || n > 99) {
    out += TwoDigits(n);
    return;
  }
  out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

void AppendDate(std::string& out, int day, int month, int year, DateOrder order, char sep) {
  // The parts start in day, month, year order and each other order is one swap away: month first
  // exchanges the first two, year first exchanges the outer two. For 5 March 24 with "-", year
  // first gives "24-03-05".
  int parts[3] = {day, month, year};
  if (order == DateOrder::MonthDayYear) parts[0] = month, parts[1] = day;
  if (order == DateOrder::YearMonthDay) parts[0] = year, parts[2] = day;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && sep != 0) out += sep;
    AppendTwoDigits(out, parts[i]);
  }
}

// These codes differ from those of DateOrderOfArea: 0 is day first here but month first there.
// Passing a code to the wrong function still gives a valid order, so the mix-up shows only as
// swapped dates.
std::optional<DateOrder> DateOrderOfSetting(int dateFormat) {
  switch (dateFormat) {
    case 0: return DateOrder::DayMonthYear;
    case 1: return DateOrder::MonthDayYear;
    case 2: return DateOrder::YearMonthDay;
    default: return std::nullopt;
  }
}

std::optional<DateOrder> DateOrderOfArea(int dateCode) {
  switch (dateCode) {
    case 0: return DateOrder::MonthDayYear;
    case 1: return DateOrder::YearMonthDay;
    case 2: return DateOrder::DayMonthYear;
    default: return std::nullopt;
  }
}

// The reading counterpart of AppendDate's ordering. Numbers are placed, not checked, so a month of
// 13 or a day of 0 passes through to the caller.
ListDay DateInOrder(int first, int second, int third, DateOrder order) {
  switch (order) {
    case DateOrder::DayMonthYear: return {.year = third, .month = second, .day = first};
    case DateOrder::MonthDayYear: return {.year = third, .month = first, .day = second};
    case DateOrder::YearMonthDay: return {.year = first, .month = second, .day = third};
  }
  return {};
}

std::string JoinDate(int day, int month, int year, DateOrder order, char sep) {
  std::string out;
  AppendDate(out, day, month, year, order, sep);
  return out;
}

// Expects a year already cut to two digits: 69 gives 2069 and 70 gives 1970, while a full 2024
// would come out as 3924.
int FullYear(int twoDigitYear) { return twoDigitYear < 70 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }

// Kilobytes are rounded but megabytes are truncated to a tenth: 1536 gives "  2k", 1048575 gives
// "1024k" and 1048576 gives "1.0M".
std::string FormatSize(int32_t n) {
  std::string s;
  if (n < 1000) {
    s = std::to_string(n) + "b";
  } else if (n < 1048576) {
    double k = n / 1024.0;
    // Only 1000 to 1023 get here. Rounding would show them as "1k", so the tenth is truncated
    // instead and they all read "0.9k".
    if (k < 1.0)
      s = std::to_string(static_cast<int>(k)) + "." + std::to_string(static_cast<int>(10.0 * k) % 10) + "k";
    else s = std::to_string(static_cast<int64_t>(std::round(k))) + "k";
  } else {
    double m = n / 1048576.0;
    s = std::to_string(static_cast<int64_t>(m)) + "." + std::to_string(static_cast<int64_t>(10.0 * m) % 10) +
        "M";
  }
  // PadLeft also cuts to its width, so the width grows with the text; a fixed 4 would turn "1024k"
  // into "1024".
  return PadLeft(s, ' ', std::max(4, static_cast<int>(s.size())));
}

ListDay ReadTypedDate(std::string_view text, int dateFormat) {
  constexpr size_t kLast = 8;  // the answer field is 8 characters wide
  const size_t end = std::min(text.size(), kLast);
  int fields[3] = {0, 0, 0};
  size_t pos = 0;
  for (int& field : fields) {
    const size_t start = pos;
    while (pos < end && text[pos] != '.' && text[pos] != '-' && text[pos] != '/') ++pos;
    // A field that is missing or empty reads as 0. In "05/06/2024" the 8-character limit leaves
    // "20" as the third field, while "5/6/2024" just fits with its full year.
    field = StrToInt(text.substr(start, pos - start));
    if (pos < end) ++pos;  // the separator
  }
  return DateInOrder(fields[0], fields[1], fields[2],
                     DateOrderOfSetting(dateFormat).value_or(DateOrder::DayMonthYear));
}

std::string FormatThousands(int64_t n, char comma) {
  // Through the unsigned magnitude: the most negative value has no positive twin.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude);
  const char sep = comma;
  if (sep != 0)
    for (size_t pos = digits.size(); pos > 3;) {
      // Working from the right keeps the positions still to be visited valid after an insert. For
      // 1234567 separators go in at 4 and then 1, giving "1,234,567"; stopping at 3 or less keeps
      // one from landing in front of "123".
      pos -= 3;
      digits.insert(pos, 1, sep);
    }
  return n < 0 ? "-" + digits : digits;
}

// ---- Names and paths ---------------------------------------------------------

static std::string_view TrimRightSpaces(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1);
}

// The first dot divides the name, so "ARCHIVE.TAR.GZ" gives "ARCHIVE" and "TAR". Trailing spaces
// are trimmed from the extension, or from a name without a dot, but spaces in front of a dot stay
// in the base.
NameParts SplitName(std::string_view name, size_t baseMax) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {CutString(TrimRightSpaces(name), baseMax), {}};
  return {CutString(name.substr(0, dot), baseMax), std::string(TrimRightSpaces(name.substr(dot + 1, 3)))};
}

// "/" separates too: the file layer accepts host-style paths.
std::string FileNamePart(std::string_view path) {
  size_t p = path.find_last_of("\\/:");
  return CutString(p == std::string_view::npos ? path : path.substr(p + 1));
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::string WithSeparator(std::string_view path) {
  std::string out(path);
  // A host path keeps one separator style: "/srv/DUV/DUV.BCF", not "/srv/DUV\DUV.BCF".
  if (!EndsWithSeparator(out)) out += out.starts_with('/') ? '/' : '\\';
  return out;
}

std::string WithoutSeparator(std::string_view path) {
  if (path.size() > 1 && EndsWithSeparator(path)) path.remove_suffix(1);
  return std::string(path);
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (name.empty() || pattern.empty()) return false;
  char p = pattern[0];
  if (p == '*') {
    if (name[0] == '.') return false;
    if (pattern.size() == 1) return true;
    if (pattern[1] != '.') return false;
    std::string_view rest = pattern.substr(2);
    size_t dot = name.find('.');
    // "*." alone names the files without an extension.
    if (rest.empty()) return dot == std::string_view::npos;
    // A name without a dot is tested whole against the part after "*.", which is how "*.*" also
    // matches "README".
    return WildcardMatch(rest, dot == std::string_view::npos ? name : name.substr(dot + 1));
  }
  if (p == '?') {
    // A "?" that ends the pattern accepts whatever is left of the name, provided at least one
    // character is.
    if (pattern.size() == 1) return true;
    return WildcardMatch(pattern.substr(1), name.substr(1));
  }
  if (name[0] != p) return false;
  if (pattern.size() > 1) return WildcardMatch(pattern.substr(1), name.substr(1));
  return name.size() == 1;
}

// ---- Files and drives ----------------------------------------------------------

bool FileExists(std::string_view fileName) { return !fileName.empty() && plat::CanOpenForRead(fileName); }

// Finds either separator, "/" as well as "\".
static size_t LastBackslash(std::string_view s) { return s.find_last_of("\\/"); }

// Tries the directory itself first and climbs to the parent only on failure, then tries again. The
// climb ends when no separator is left or the only one is the leading character. Parents already
// made stay behind if a later step fails.
bool MakeDirPath(std::string_view dir) {
  if (dir.empty()) return false;
  if (plat::MakeDir(dir)) return true;
  size_t p = LastBackslash(dir);
  if (p == std::string_view::npos || p == 0) return false;
  if (!MakeDirPath(dir.substr(0, p))) return false;
  return plat::MakeDir(dir);
}

bool CreateFileWithPath(std::string_view fileName) {
  size_t p = LastBackslash(fileName);
  if (p != std::string_view::npos) {
    std::string dir(fileName.substr(0, p));
    // For "C:\F.TXT" the cut leaves "C:", which names a drive's current directory rather than its
    // root, so the backslash is put back before the directory test.
    if (dir.empty() || dir.back() == ':') dir += '\\';  // the root of a drive
    if (!plat::IsDirectory(dir) && !MakeDirPath(fileName.substr(0, p))) return false;
  }
  plat::File f;
  if (!f.Open(fileName, plat::File::Mode::Create))
    throw plat::IoError("create", std::string(fileName), "cannot create");
  return true;
}

namespace {
// The packed stamp with its date replaced, the time of day kept.
uint32_t WithDate(uint32_t stamp, int day, int month, int year) {
  // DOS packs years since 1980 into 7 bits, the month into 4 and the day into 5; 15 March 2024
  // gives 44, 3 and 15, or 0x586F. The year must be a full one from 1980 to 2107, as the masks
  // wrap anything else silently.
  uint32_t date = (static_cast<uint32_t>(year - 1980) & 0x7F) << 9 |
                  (static_cast<uint32_t>(month) & 0x0F) << 5 | (static_cast<uint32_t>(day) & 0x1F);
  return date << 16 | (stamp & 0xFFFF);
}
}  // namespace

void SetFileDate(std::string_view fileName, int day, int month, int year) {
  std::optional<uint32_t> stamp = plat::GetFileDosTime(fileName);
  if (!stamp) throw plat::IoError("get date", std::string(fileName), "file not found");
  if (!plat::SetFileDosTime(fileName, WithDate(*stamp, day, month, year)))
    throw plat::IoError("set date", std::string(fileName), "cannot set the file date");
}

void SetFileDate(plat::DirHandle& dir, std::string_view name, std::string_view fileName, int day, int month,
                 int year) {
  std::optional<plat::FileStatus> st = dir.Stat(name);
  if (!st) throw plat::IoError("get date", std::string(fileName), "file not found");
  if (!dir.SetDosTime(name, WithDate(st->dosTime, day, month, year)))
    throw plat::IoError("set date", std::string(fileName), "cannot set the file date");
}

std::string DosNameFor(std::string_view longName, int serial) {
  const auto dosChars = [](std::string_view part) {
    std::string out;
    for (char c : part) {
      const auto u = static_cast<unsigned char>(plat::AsciiUpper(c));
      if (u < 128 && u != '.' && plat::IsDosNameChar(u)) out += static_cast<char>(u);
    }
    return out;
  };
  const size_t dot = longName.rfind('.');
  // A dot in first place does not start an extension: ".profile" becomes the base "PROFILE".
  const bool hasExt = dot != std::string_view::npos && dot > 0;
  std::string base = dosChars(hasExt ? longName.substr(0, dot) : longName);
  const std::string ext = hasExt ? dosChars(longName.substr(dot + 1)).substr(0, 3) : std::string();
  if (base.empty()) base = "FILE";
  if (serial > 0) {
    std::string tail(1, '~');
    tail += std::to_string(serial);
    // The base gives up just the room the tail needs: "~12" leaves five characters of it. The
    // inner minimum keeps the subtraction from wrapping for a very long tail.
    base.resize(std::min(base.size(), 8 - std::min<size_t>(tail.size(), 8)));
    base.append(tail);
  } else if (base.size() > 8) {
    base.resize(8);
  }
  return ext.empty() ? base : base + "." + ext;
}

void AppendToLog(std::string_view fileName, std::string_view line) {
  plat::File f;
  // Create only a missing file: a log that exists but refuses the append is
  // never truncated.
  if (!f.Open(fileName, plat::File::Mode::Append) &&
      (plat::PathExists(fileName) || !f.Open(fileName, plat::File::Mode::Create)))
    throw plat::IoError("open", std::string(fileName), "the log file can neither be appended to nor created");
  f.Write(line);
  f.Close();
}

bool IsCDROMDrive(char letter) {
  char up = plat::AsciiUpper(letter);
  // The range test comes first, so plat::IsCDROMDrive is asked only about A to Z.
  return up >= 'A' && up <= 'Z' && plat::IsCDROMDrive(up);
}

// ---- Description filter -------------------------------------------------------

static bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

DescriptionFilter DescriptionFilterOf(const Settings& s, bool translateHigh) {
  // Values are matched to DescriptionFilter's members by position, and four of them are bools, so
  // reordering that struct would swap switches without a compile error. The table is copied, so
  // later changes to s do not reach the filter.
  return {s.FilterPCB, s.FilterANSI, s.FilterPipe, translateHigh, s.HighAsciiTable};
}

// For each combination of the four switches, the characters the filter acts on.
namespace {
// Each switch is one bit, and their sum is the row number 0 to 15 in the table. Row 5, for
// example, is PCB plus pipe: it marks "@", "|" and characters 0 to 7.
enum : unsigned { kByPCB = 1, kByANSI = 2, kByPipe = 4, kByHigh = 8 };
using FilterTable = std::array<std::array<bool, 256>, 16>;
// This must mark every character that FilterDescription's loop treats specially. A text without a
// marked character is returned before the loop, so a new branch there has no effect until its
// character is marked here.
constexpr FilterTable kFilterTables = [] {
  FilterTable tables{};
  for (unsigned mode = 0; mode < 16; ++mode) {
    auto& t = tables[mode];
    for (unsigned u = 0; u <= 7; ++u) t[u] = true;
    t['@'] = (mode & kByPCB) != 0;
    t[27] = (mode & kByANSI) != 0;
    t['|'] = (mode & kByPipe) != 0;
    for (unsigned u = 128; u < 256; ++u) t[u] = (mode & kByHigh) != 0;
  }
  return tables;
}();
}  // namespace

bool DescriptionNeedsFilter(std::string_view t, const DescriptionFilter& f) {
  const unsigned mode = (f.pcb ? kByPCB : 0u) | (f.ansi ? kByANSI : 0u) | (f.pipe ? kByPipe : 0u) |
                        (f.translateHigh ? kByHigh : 0u);
  const auto& acts = kFilterTables[mode];
  // The cast matters where char is signed: a high character would otherwise be a negative index.
  return std::any_of(t.begin(), t.end(), [&](char c) { return acts[static_cast<unsigned char>(c)]; });
}

std::string FilterDescription(std::string_view t, bool translateHigh, const Settings& s) {
  return FilterDescription(t, DescriptionFilterOf(s, translateHigh));
}

bool DescriptionNeedsFilter(std::string_view t, bool translateHigh, const Settings& s) {
  return DescriptionNeedsFilter(t, DescriptionFilterOf(s, translateHigh));
}

std::string FilterDescription(std::string_view t, const DescriptionFilter& f) {
  // Most descriptions hold nothing to filter: then the text is the result.
  if (!DescriptionNeedsFilter(t, f)) return CutString(t);
  std::string out;
  size_t n = t.size();
  // The limit applies to the output, not the input, so a long text full of colour codes can still
  // yield 255 visible characters.
  for (size_t i = 0; i < n && out.size() < kMaxString; ++i) {
    char c = t[i];
    auto u = static_cast<unsigned char>(c);
    if (c == '@' && f.pcb) {
      if (i + 1 == n) {
        out += '@';
      } else if (t[i + 1] == 'X') {
        if (i + 3 >= n) {  // fewer than two characters after the X
          out += "@X";
          break;
        }
        // A complete code is dropped and its characters skipped: "@X1FHello" gives "Hello". Only
        // upper-case hex digits count, so "@X1f" is kept as text.
        if (!(IsHexDigit(t[i + 2]) && IsHexDigit(t[i + 3]))) out.append(t.substr(i, 4));
        i += 3;
      } else {
        // Both characters are consumed together, so the second "@" of "@@X1F" does not start a
        // colour code and the text stays whole.
        out.append(t.substr(i, 2));
        ++i;
      }
    } else if (u <= 7) {
      // always removed
    } else if (u == 27 && f.ansi) {
      if (i + 1 == n) break;
      if (t[i + 1] == '[') {
        // Skips the parameters up to the closing letter, which the loop's own step then passes:
        // ESC "[1;31mHi" gives "Hi". A sequence without a letter takes the rest of the text with
        // it.
        i += 2;
        while (i < n && !plat::IsAsciiLetter(t[i])) ++i;
      } else {
        out += '[';
        ++i;
      }
    } else if (c == '|' && f.pipe) {
      if (i + 1 == n) {
        out += '|';
      } else if (plat::IsAsciiLetter(t[i + 1])) {
        ++i;
      } else {
        // As with "@", the pair is consumed together, so "||A" stays as it is.
        out.append(t.substr(i, 2));
        ++i;
      }
    } else if (f.translateHigh && u > 127) {
      // An entry never filled (zero) translates to nothing rather than a NUL.
      char tr = f.highAscii[u - 127];
      if (tr != 0) out += tr;
    } else {
      out += c;
    }
  }
  // One pass can append up to four characters when 254 are already there, so the result may reach
  // 258 and needs this last cut.
  return CutString(out);
}
