// A FILES.BBS read from the disk in one call, and entries written into a
// string, for tests and benchmarks (the programs load or stream a listing and
// append the entries they save to one buffer).
// Header only: it sits on the program's reader, which the kit's libraries do
// not link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "platform/dosfs.h"

// The entries of the file, a DOS or a host path (none when it cannot be
// read), as ParseFilesBbs makes them.
inline void ReadFilesBbs(EntryList& list, std::string_view path, uint8_t dateFormat, FilesBbsLayout layout,
                         const FilesBbsRules& rules, int maxEntries = kMaxEntries) {
  ParseFilesBbs(list, plat::ReadWholeFile(path).value_or(""), dateFormat, layout, rules, maxEntries);
}

// Entries first..last of the list as the writer writes them.
inline std::string FormatEntries(const EntryList& list, int first, int last, uint8_t dateFormat,
                                 FilesBbsLayout layout, const FilesBbsRules& rules) {
  std::string out;
  AppendEntries(out, list, first, last, dateFormat, layout, rules);
  return out;
}
