// Board-wide list compilers: FREQList, the missing-files and orphan-files
// reports, AllFiles (with its overview) and NewFiles lists, and the include
// files with their macros that frame the lists (also used by the HTML page).
//
// Every compiler walks FILECFG.PRO record by record (area number = position in
// the file, empty slots included), draws the compile screen (or, without a
// terminal, prints plain lines), writes its output through a temporary file
// that replaces the old one only when the run is complete, and leaves the
// cursor at column 1, row 10.
//
// Status: kListOk (0) when the run ended normally (a missing/orphan report
// whose file name is empty is a normal run that writes nothing); kListFailed
// (1) when FILECFG.PRO or an output file could not be read or written. The
// "Error : ..." line naming the file and the reason has then been shown and
// the previous output file is left untouched. The caller turns the status
// into the exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/textutil.h"

struct AllFilesDef;
struct FileCfgRecord;
struct FreqListDef;
struct NewFilesDef;
struct Settings;
namespace plat {
class AtomicFile;
}

constexpr int kListOk = 0;
constexpr int kListFailed = 1;

// Today's date from the system clock (local time).
ListDay TodayFromClock();

// Day number in the proleptic Gregorian calendar (1 Jan 1970 = 0).
int32_t DayNumber(const ListDay& d);

// True when a file dated day.month.year2 (two-digit year: below 70 is 20xx) is
// at most newDays days older than today (a file dated in the future has a
// negative age, so newDays -1 still takes it).
bool IsNewFile(int day, int month, int year2, const ListDay& today, int newDays);

// The six values handed to one include file (~a .. ~f). The counts are kept
// in 64 bits so that a board of more than 2 GB shows its true byte total.
struct IncludeValues {
  int64_t a = 0;
  int64_t b = 0;
  int64_t c = 0;
  std::string d;
  int16_t e = 0;
  double f = 0.0;
};

// Today as the lists write dates: three two-digit parts in AllFilesDateFormat
// order joined by AllFilesDateSeparator; empty for an unknown date format.
std::string ListDate(const ListDay& today, const Settings& settings);

// Turns one expanded field (already padded or cut to its width) into the text
// written; the HTML page escapes the values it puts into the sysop's markup.
using IncludeFieldFilter = std::string (*)(std::string_view field);

// One include-file line with its macros expanded ("~" + k "@" + selector is a
// field k + 2 characters wide; "~~" is a tilde; unknown selectors vanish).
// Counts get comma (CommaChar) between groups of three digits. The
// 255-character limit counts the fields before the filter.
std::string ExpandIncludeLine(std::string_view line, const IncludeValues& values, char comma,
                              IncludeFieldFilter filter = nullptr);

// Copies the settings' DUVPath + includeName into out, skipping empty lines
// and expanding macros. A missing or unreadable include file writes nothing.
void WriteIncludeFile(plat::AtomicFile& out, const Settings& settings, std::string_view includeName,
                      const IncludeValues& values, IncludeFieldFilter filter = nullptr);
// The same appended to out, each line with CR LF.
void AppendIncludeFile(std::string& out, const Settings& settings, std::string_view includeName,
                       const IncludeValues& values, IncludeFieldFilter filter = nullptr);

// One description line cut into the pieces the lists (and the board's own
// file list) write on separate lines: a line longer than 45 characters breaks
// after its last blank within the first 45 (the blank stays with the first
// piece), or after 45 characters when there is none; the rest is broken again
// the same way.
std::vector<std::string_view> WrapListDescription(std::string_view desc);
// The length of the first of those pieces.
size_t ListDescriptionPieceLength(std::string_view desc);
// Calls piece(text) for each piece in turn, without building the vector.
template <class F>
void ForEachListDescriptionPiece(std::string_view desc, F&& piece) {
  do {
    const size_t take = ListDescriptionPieceLength(desc);
    piece(desc.substr(0, take));
    desc.remove_prefix(take);
  } while (!desc.empty());
}

// Clears the screen and draws the compile banner (rows 1 to 8).
void ShowCompileScreen();

// The selection rule of list definitions: group 0, an all-groups area or one
// of the area's four groups; and minLevel <= signed level <= maxLevel.
bool AreaMatchesList(const FileCfgRecord& area, int16_t group, uint16_t minLevel, uint16_t maxLevel);

// The compilers. Each is given its definition (as the caller found it by the
// list tag) and the settings it reads; AllFiles and NewFiles also take today.
int CompileFreqList(const FreqListDef& def, const Settings& settings);
int CompileMissingList(const Settings& settings);
int CompileOrphanList(const Settings& settings);
int CompileAllFiles(const AllFilesDef& def, const Settings& settings, const ListDay& today);
int CompileNewFiles(const NewFilesDef& def, const Settings& settings, const ListDay& today);

// How many workers read areas ahead of the AllFiles, NewFiles, missing and
// orphan compilers. Automatic (0): one per usable processor, at most 5, and
// on more than one processor more while the file statuses are slow (a
// network mount), up to kMaxListReadWorkers; one processor reads each area
// while it is written. n > 0 fixes the count (DUV_WORKERS, tests,
// benchmarks; 1 reads each area while it is written). ListReadWorkers() is
// the count a compile starts with; ListReadWorkersPeak() the most that the
// last compile had.
constexpr int kMaxListReadWorkers = 64;
int ListReadWorkers();
void SetListReadWorkers(int n);
int ListReadWorkersPeak();
// The count DUV_WORKERS gives: decimal digits for 1 to kMaxListReadWorkers;
// nullopt for anything else.
std::optional<int> ListReadWorkersFromText(std::string_view text);

// The three kinds of list that DUV.CFG defines in blocks, each chosen by its
// tag on the command line or in the menu's chooser.
enum class ListKind : uint8_t { AllFiles, NewFiles, FreqList };

// "AllFiles", "NewFiles", "FREQList".
const char* ListKindName(ListKind kind);

// One definition as the chooser shows it.
struct ListDefinitionRef {
  char tag = 0;
  std::string fn;
};
// The kind's definitions in DUV.CFG order.
std::vector<ListDefinitionRef> ListDefinitions(ListKind kind, const Settings& settings);
// Index of the first definition of the kind with that tag; -1 when none.
int FindListDefinition(ListKind kind, char tag, const Settings& settings);
// Compiles definition `index` of the kind (today from the clock) and gives
// the list status; kListFailed for an index out of range.
int CompileListDefinition(ListKind kind, int index, const Settings& settings);
