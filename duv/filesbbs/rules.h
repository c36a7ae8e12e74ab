// What reading and writing a FILES.BBS takes from DUV.CFG: one value built
// from the settings by the caller (a screen or a list compiler) and handed
// down, so the readers and writers never look at the program's settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"

struct FilesBbsRules {
  // Every description line read goes through it (FilterPCB, FilterANSI,
  // FilterPipe; FilterHighASCII with the high-ASCII table).
  DescriptionFilter filter;
  // IgnoreFile: names that are never adopted and never orphans.
  std::vector<std::string> ignoreFiles;
  // Writing.
  char extendedDescChar = '+';         // ExtendedDescChar: starts a continuation line
  char firstSpaceChar = '\xFF';        // FirstSpaceChar: stands for a leading blank
  char dateSeparator = '-';            // CDROMDateSeparator
  bool writeDownloadCounters = false;  // WriteDLCounters
  bool backup = false;                 // BackupFILESBBS
};

FilesBbsRules FilesBbsRulesOf(const Settings& s);

// The file name ("NAME.EXT") matches one of the IgnoreFile patterns in use,
// tried in their order; case does not count.
bool IsIgnoredFile(const FilesBbsRules& rules, std::string_view fileName);
