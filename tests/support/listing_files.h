// Reading a FILES.BBS from the disk in one call, for tests and benchmarks
// (the programs read an area's listing with LoadFilesBbs or stream it).
// Header only: it sits on the program's reader, which the kit's libraries do
// not link.
#pragma once

#include <cstdint>
#include <string_view>

#include "duv/filesbbs/reader.h"
#include "platform/dosfs.h"

// The entries of the file, a DOS or a host path (none when it cannot be
// read), as ParseFilesBbs makes them.
inline void ReadFilesBbs(EntryList& list, std::string_view path, uint8_t dateFormat, FilesBbsLayout layout,
                         const FilesBbsRules& rules, int maxEntries = kMaxEntries) {
  ParseFilesBbs(list, plat::ReadWholeFile(path).value_or(""), dateFormat, layout, rules, maxEntries);
}
