// Helpers of the FILES.BBS tests: a readable form of entries and a scratch
// directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "duv/filesbbs/entries.h"
#include "tests/support/temp_dir.h"

// "NAME.EXT c=3 s=1234 d=29/7/97 f=2 <line 1><line 2>" for a file entry,
// "TEXT <line 1>..." for a text entry.
std::string Show(const FileEntry& e);
std::string Show(const EntryList& list);  // entries joined by "\n"

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir : public TempDir {
 public:
  ScratchDir() : TempDir("duv-fb") {}
  std::string operator/(std::string_view name) const { return (path() / name).string(); }
};
