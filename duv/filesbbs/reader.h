// Reading a FILES.BBS: which column layout it uses, and its entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/rules.h"
#include "platform/dosfs.h"

struct FileCfgRecord;

// The fields of a file line after the name (each may be followed by a
// download counter "[nn]" before the description).
enum class FilesBbsLayout : uint8_t {
  FE = 0,    // description
  FDSE = 1,  // date, size, description
  FSDE = 2,  // size, date, description
  FSE = 3,   // size, description
  FDE = 4,   // date, description
};

// Layout from a layout number 0..4; anything else is FE.
FilesBbsLayout LayoutFromNumber(int n);

// The layout of the area's FILES.BBS, decided by its first file line; FE when
// the file cannot be opened or holds no file line.
FilesBbsLayout DetectLayout(const FileCfgRecord& area);
FilesBbsLayout DetectLayoutOfFile(std::string_view filesBbsPath);
FilesBbsLayout DetectLayoutOfText(std::string_view bytes);

// Fills the list from scratch with the entries of the bytes of a FILES.BBS
// (the previous entries go). The tagged count becomes 0. At most maxEntries
// entries are kept; the number of further entries is left in
// list.droppedEntries. dateFormat is the area's (0 month-day-year,
// 1 year-month-day, 2 day-month-year); description lines go through the
// rules' filter.
void ParseFilesBbs(EntryList& list, std::string_view bytes, uint8_t dateFormat, FilesBbsLayout layout,
                   const FilesBbsRules& rules, int maxEntries = kMaxEntries);
// A FILES.BBS read entry by entry, in memory that does not grow with the
// file: for the list compilers, which see every entry once.
class FilesBbsStream {
 public:
  // Opens the file (never blocking; only a regular file) and detects its
  // layout. False when it cannot be opened; OpenError() then says why
  // (ENOENT: there is no such file).
  bool Open(std::string_view filesBbsPath, uint8_t dateFormat, FilesBbsRules rules);
  int OpenError() const { return file_.OpenError(); }
  FilesBbsLayout Layout() const { return layout_; }
  // Bytes of the open file (0 when none); throws plat::IoError.
  int64_t Size() const { return file_.IsOpen() ? file_.Size() : 0; }
  // Calls visit for each entry in file order. Throws plat::IoError when the
  // file cannot be read.
  void ForEach(const std::function<void(FileEntry&)>& visit);

 private:
  plat::File file_;
  uint8_t dateFormat_ = 0;
  FilesBbsLayout layout_ = FilesBbsLayout::FE;
  FilesBbsRules rules_;
};

// DetectLayout and ParseFilesBbs on one read of the area's FILES.BBS: layout
// gets the detected layout. False when the file could not be read (missing or
// unreadable); the list is then empty and the layout FE.
bool LoadFilesBbs(EntryList& list, const FileCfgRecord& area, FilesBbsLayout& layout,
                  const FilesBbsRules& rules, int maxEntries = kMaxEntries);
