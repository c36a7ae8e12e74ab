// Writing FILES.BBS lines in one of the five layouts, the backup copy, the full
// save of an edited area and appending entries to another area's FILES.BBS.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"

// The lines of one entry, each ended by CR LF, shaped by the rules'
// continuation and first-space characters, date separator and download
// counters.
std::string FormatEntry(const FileEntry& entry, uint8_t dateFormat, FilesBbsLayout layout,
                        const FilesBbsRules& rules);
// The same appended to out; AppendEntries: entries first..last of the list
// (nothing when last < first), out growing once.
void AppendEntry(std::string& out, const FileEntry& entry, uint8_t dateFormat, FilesBbsLayout layout,
                 const FilesBbsRules& rules);
void AppendEntries(std::string& out, const EntryList& list, int first, int last, uint8_t dateFormat,
                   FilesBbsLayout layout, const FilesBbsRules& rules);

// FILES.BBS -> FILES.BAK; a file already named *.BAK gets *.BKP; no dot: + ".BAK".
std::string BackupFileName(std::string_view filesBbsPath);
// Copies the file to its backup name (an old backup is overwritten). Throws
// plat::IoError.
void BackupFilesBbs(std::string_view filesBbsPath);

// The full save of an edited area: the file (and its directories) created when
// missing, the backup when the rules ask for one, then the whole list written
// through a temporary file that replaces the old one. Throws plat::IoError; the old file is then intact.
// Refuses (IoError) to save a list the reader truncated, since that would drop
// the entries it did not keep.
void SaveFilesBbs(const EntryList& list, std::string_view filesBbsPath, uint8_t dateFormat,
                  FilesBbsLayout layout, const FilesBbsRules& rules);

// Adds entries to the end of other areas' FILES.BBS files during one command,
// each in that file's own layout (DetectLayout). The first use of a file in
// the command creates it (and its directories) when missing, backs it up when
// the rules ask for it and it existed, and reads it once for its layout and
// for where new lines go (before an end-of-file mark, after a line end).
// Every append then only adds bytes at the end, synced; a failed one puts the
// old length back. Throws plat::IoError; the file is then as it was.
class FilesBbsAppender {
 public:
  explicit FilesBbsAppender(FilesBbsRules rules) : rules_(std::move(rules)) {}
  // Makes sure the file can take entries before anything else is done.
  void Prepare(std::string_view filesBbsPath);
  void Append(std::string_view filesBbsPath, uint8_t dateFormat, std::span<const FileEntry* const> entries);
  FilesBbsLayout LayoutOf(std::string_view filesBbsPath);  // after Prepare

 private:
  struct Target {
    std::string path;
    FilesBbsLayout layout = FilesBbsLayout::FE;
    int64_t writeAt = 0;    // where the next lines go
    int64_t knownSize = 0;  // the file's size as left by the last step
    bool needsLineEnd = false;
  };
  Target& Scan(std::string_view filesBbsPath, bool backUp);
  FilesBbsRules rules_;
  std::vector<Target> targets_;
};

// One append with its own FilesBbsAppender.
void AppendEntries(std::string_view filesBbsPath, uint8_t dateFormat,
                   std::span<const FileEntry* const> entries, const FilesBbsRules& rules);
