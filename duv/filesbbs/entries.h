// The entries of one FILES.BBS in memory: file entries with their description
// lines and text entries (comment blocks), in file order. Size, date and
// presence are looked up lazily, the first time an entry is shown or needed
// (CheckFileStatus).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"

struct FileCfgRecord;
enum class FilesBbsLayout : uint8_t;

inline constexpr int kMaxEntries = 5000;       // the list never holds more
inline constexpr int kNoEntryLimit = 1 << 30;  // for readers that must see every entry
inline constexpr int kMaxEntryLines = 60;      // description lines / text lines per entry
inline constexpr size_t kMaxLineLength = 79;   // one stored line
inline constexpr size_t kMaxNameLength = 8;
inline constexpr size_t kMaxExtLength = 3;

// FileEntry flag bits.
inline constexpr uint8_t kEntryTagged = 1;     // selected for a bulk command
inline constexpr uint8_t kEntryPresent = 2;    // size and date are known
inline constexpr uint8_t kEntryMissing = 4;    // no such file in the area's directory
inline constexpr uint8_t kEntryText = 8;       // a block of comment lines, not a file
inline constexpr uint8_t kEntryWorkMark = 16;  // handled by the running bulk command

struct FileEntry {
  std::string name;       // at most 8, upper case as read; empty for a text entry
  std::string extension;  // at most 3, no dot; empty for a text entry or none
  uint8_t flags = 0;
  uint8_t downloadCounter = 0;     // 0..99 as read
  std::vector<std::string> lines;  // description (or text) lines, at most 60 of at most 79
  int32_t size = 0;                // 0 when unknown or missing
  uint8_t day = 0;                 // 1..31, 0 unknown
  uint8_t month = 0;               // 1..12, 0 unknown
  uint8_t year = 0;                // year modulo 100 (below 70: 20xx)

  int LineCount() const { return static_cast<int>(lines.size()); }
  bool IsText() const { return (flags & kEntryText) != 0; }
  bool IsTagged() const { return (flags & kEntryTagged) != 0; }
  bool IsMissing() const { return (flags & kEntryMissing) != 0; }
  // A file entry not known to be missing (checked or not).
  bool IsFile() const { return (flags & (kEntryMissing | kEntryText)) == 0; }
  // Not checked against the directory yet: neither present nor missing (text
  // entries need no check). The tagged and work bits do not count.
  bool NeedsStatusCheck() const { return (flags & (kEntryPresent | kEntryMissing | kEntryText)) == 0; }
  // "NAME.EXT" (the dot always written), as the file name of the entry.
  std::string FileName() const { return name + "." + extension; }
};

// Entries are held by reference: sorting and moving swap the references, an
// entry stays at its address while it is in the list.
struct EntryList {
  std::vector<std::unique_ptr<FileEntry>> entries;
  int16_t taggedCount = 0;  // reset by the reader, kept by the tagging commands
  // Entries the reader found beyond its limit and did not keep. Such a list
  // must never be saved over its FILES.BBS (SaveFilesBbs refuses).
  int droppedEntries = 0;

  int Count() const { return static_cast<int>(entries.size()); }
  bool Empty() const { return entries.empty(); }
  FileEntry& operator[](int i) { return *entries[static_cast<size_t>(i)]; }
  const FileEntry& operator[](int i) const { return *entries[static_cast<size_t>(i)]; }
  bool Truncated() const { return droppedEntries > 0; }
};

// Brings size, date and presence in line with the area's directory: a missing
// file (or a name that is no plain file name of that directory) gets the
// missing bit and size and date 0; a found file gets the values the layout does
// not carry itself (layouts FE/FSE: date; FE/FDE: size) and the present bit.
void CheckFileStatus(FileEntry& entry, const FileCfgRecord& area, FilesBbsLayout layout);
void CheckFileStatus(FileEntry& entry, std::string_view areaFilePath, FilesBbsLayout layout);
// The same against the area's directory held open (OpenAreaDirectory): one
// status call per entry, for commands and pages that check many.
void CheckFileStatus(FileEntry& entry, plat::DirHandle& areaDir, FilesBbsLayout layout);
// The area's file path opened for CheckFileStatus; false (and every entry
// reads as missing) when the directory is not there.
bool OpenAreaDirectory(plat::DirHandle& dir, std::string_view areaFilePath);
// The outcome of one status call: found as a plain file, or missing.
void ApplyStatus(FileEntry& entry, FilesBbsLayout layout, const std::optional<plat::FileStatus>& st);
// The two outcomes of a look-up, for callers that scan a directory at once: a
// found file sets what the layout does not carry and the present bit; a
// missing one sets the missing bit and clears what the layout does not carry.
void ApplyFoundFile(FileEntry& entry, FilesBbsLayout layout, int64_t size, uint32_t dosTime);
void ApplyMissingFile(FileEntry& entry, FilesBbsLayout layout);
// FDSE and FSDE: the lines carry size and date, so their entries are present
// as read and need no look at the disk.
bool LayoutCarriesSizeAndDate(FilesBbsLayout layout);

// Frees every entry; the count becomes 0, droppedEntries 0. The tagged count is
// left as it was (the next read resets it).
void ReleaseEntries(EntryList& list);

// Some entry has exactly this name and extension (case-sensitive; a text entry
// has both empty).
bool FindEntry(const EntryList& list, std::string_view name, std::string_view extension);

// The text occurs in one of the entry's description lines, letter case aside
// (a-z only). An empty text or an entry without lines gives false.
bool DescriptionContains(std::string_view text, const FileEntry& entry);

// ---- List primitives ----------------------------------------------------------
// Each keeps the tagged count in step with the entries it takes or adds, so a
// caller never counts tags by hand.
// Releases the entry at index with its lines; later entries move up. An index
// outside the list does nothing.
void RemoveEntry(EntryList& list, int index);
// Takes the entry at index out of the list and hands it (with its lines) to
// the caller; nullptr for an index outside the list.
std::unique_ptr<FileEntry> DetachEntry(EntryList& list, int index);
// Puts the entry at index (clamped to 0..count); entries from there on move
// down. The caller makes sure the list has room (count below kMaxEntries).
void InsertEntry(EntryList& list, std::unique_ptr<FileEntry> entry, int index);
void InsertEntry(EntryList& list, const FileEntry& entry, int index);  // a copy
