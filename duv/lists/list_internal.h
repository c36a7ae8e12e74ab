// Pieces the list compilers share: the console side of a run (compile screen
// or plain lines), walking FILECFG.PRO, and the list date/number formats.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "duv/areas/area_table.h"
#include "duv/filesbbs/area_directory.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/lists.h"
#include "platform/dosfs.h"

namespace plat {
class AtomicFile;
struct IoError;
}  // namespace plat
struct Settings;

// True when the compilers print plain lines instead of drawing the screen
// (standard output is no terminal).
bool PlainConsole();

// The output files of one compile, each begun when first asked for.
class CompileOutputs {
 public:
  CompileOutputs();
  ~CompileOutputs();
  // A new output replacing the file at path, or written in place when path
  // is a FIFO or a device (AtomicFile::BeginOrStream); throws plat::IoError.
  plat::AtomicFile& Begin(std::string_view path);
  // Every output replaces its old file, only when all are complete.
  void CommitAll();
  // The paths given to Begin, in order.
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::unique_ptr<plat::AtomicFile>> files_;
  std::vector<std::string> paths_;
};

// The frame of every compile: the compile screen with its label, the body
// writing into its outputs, every output committed together, "Error : ..."
// when a read or write failed (the old files then stay as they were), and the
// cursor left at column 1, row 10. Gives the list status.
int RunCompile(std::string_view colouredLabel, const std::function<void(CompileOutputs&)>& body);

// Calls visit for every record of FILECFG.PRO in file order, empty slots
// included. Throws plat::IoError when the file cannot be opened or read.
void ForEachBoardArea(const std::function<void(const FileCfgRecord&)>& visit);

// The label of a compile of a list definition: "@X71AllFiles @X79" + tag.
std::string ListLabel(ListKind kind, char tag);

// A used area that the definition's Group, MinLevel and MaxLevel select.
template <typename Def>
bool SelectedByDefinition(const FileCfgRecord& area, const Def& def) {
  return !area.IsEmpty() && AreaMatchesList(area, def.Group, static_cast<uint16_t>(def.MinLevel),
                                            static_cast<uint16_t>(def.MaxLevel));
}

// The label of the run at column 30 of row 5 (with its colour codes), or, on
// a plain console, the label without them as one line.
void ShowCompileLabel(std::string_view colouredLabel);

// The progress line: "<number> : <name>" at column 7 of row 7, or one line.
void ShowCompileProgress(int areaNumber, std::string_view areaName);

// Cursor to column 1, row 10, and the screen shown.
void EndCompile();

// Shows "Error : ..." for a failed read or write and returns kListFailed.
int ReportCompileError(const plat::IoError& e);

// The area name as lists and the progress line show it: colour codes
// removed, no high-ASCII translation.
std::string ListAreaName(const FileCfgRecord& area, const Settings& settings);

// The entries of an area's FILES.BBS for a compile, in file order and each
// checked against one scan of the area's directory. Either streamed while the
// area is written (memory does not grow with the listing), or read ahead by a
// worker: a listing of at most kHeldListingBytes is then parsed and checked in
// memory, a larger one is still streamed. A missing FILES.BBS is an empty
// area; one that exists but cannot be read is empty too, with Warning() set.
// Shows nothing itself, so a worker may build it.
class AreaEntries {
 public:
  static constexpr int64_t kHeldListingBytes = 1 << 20;
  AreaEntries(const FileCfgRecord& area, const FilesBbsRules& rules);
  // Reads and (checked) scans the area now; throws plat::IoError.
  void ReadAhead(bool checked);
  // True when ReadAhead holds the listing (it is small enough).
  bool Holdable() const { return stream_.Size() <= kHeldListingBytes; }
  // True when some entry may need a look at the disk: a listing that is not
  // empty, in a layout that does not carry size and date.
  bool NeedsStatuses() const;
  // The directory scan, taken already by the workers.
  void UseScan(std::vector<plat::DirEntry> found) { dir_.UseScan(std::move(found)); }
  // "Error : ..." about a FILES.BBS that is there but could not be opened.
  const std::string& Warning() const { return warning_; }
  // Throws plat::IoError on a read error.
  void ForEach(const std::function<void(FileEntry&)>& visit);
  // The same without the status check (for names only).
  void ForEachAsListed(const std::function<void(FileEntry&)>& visit);

 private:
  FilesBbsStream stream_;
  AreaDirectory dir_;
  std::string warning_;
  bool held_ = false;
  bool heldChecked_ = false;
  std::vector<FileEntry> entries_;  // when held
};

// What the compile reads of one area before writing it.
enum class AreaReading : uint8_t {
  CheckedEntries,         // the entries checked against the directory
  ListedEntriesAndFiles,  // the entries as listed, and the orphan search
};

// One area read for a compile in steps, so that the directory's statuses can
// be taken by many workers: the listing is opened (and its layout detected)
// first, then the directory named by ScanPath() is scanned, then the listing
// is read ahead. Throws plat::IoError.
struct AreaRead {
  AreaRead(const FileCfgRecord& area, AreaReading reading, const FilesBbsRules& rules);
  // The directory whose file statuses this reading needs; empty when none.
  std::string ScanPath() const;
  // The scan of ScanPath() (FindFiles, in any order).
  void UseScan(std::vector<plat::DirEntry> found);
  // The scan taken on this thread.
  void ScanHere();
  // The listing parsed (and checked) now, when it is small enough to hold.
  void ReadAhead() { entries.ReadAhead(reading == AreaReading::CheckedEntries); }

  const FileCfgRecord& area;
  const AreaReading reading;
  AreaEntries entries;
  // ListedEntriesAndFiles: the files of the area's directory, by name.
  std::vector<plat::DirEntry> files;
  // ListedEntriesAndFiles: the names on the disk of its files whose names DOS
  // cannot hold (no entry can list them), sorted.
  std::vector<std::string> nonDosNames;
};

// Calls write, in FILECFG.PRO order, for every area that `wanted` selects,
// after its progress line (and the area's warning, shown and logged). The
// areas are read by the workers (ListReadWorkers()), a few areas ahead of the
// writer: at most kAreasInFlight read and not yet written, more only while
// their directories are small and the workers would otherwise wait, so memory
// stays flat. Each directory's statuses are taken in pieces by all workers,
// so that a large area is as quick as many small ones. With one worker each
// area is read while it is written, on this thread. wanted and write run on
// this thread only. Throws plat::IoError (a worker's error at its area).
constexpr int kAreasInFlight = 6;
void ForEachAreaRead(const std::function<bool(const FileCfgRecord&)>& wanted, AreaReading reading,
                     const Settings& settings,
                     const std::function<void(const FileCfgRecord&, AreaRead&)>& write);

// A line about one area that did not go as it should: below the progress
// line, or one plain line.
void ShowCompileWarning(std::string_view text);

// A date as the lists write it: AllFilesDateFormat order, the separator
// between the parts; empty for an unknown format.
std::string ListDateParts(int day, int month, int year2, const Settings& settings);
void AppendListDateParts(std::string& out, int day, int month, int year2, const Settings& settings);
