#include "duv/filesbbs/rules.h"

#include <algorithm>

FilesBbsRules FilesBbsRulesOf(const Settings& s) {
  FilesBbsRules r;
  r.filter = DescriptionFilterOf(s, s.FilterHighASCII);
  const size_t n = std::min<size_t>(s.IgnoreFileCount, s.IgnoreFile.size());
  r.ignoreFiles.assign(s.IgnoreFile.begin(), s.IgnoreFile.begin() + static_cast<long>(n));
  r.extendedDescChar = s.ExtendedDescChar;
  r.firstSpaceChar = s.FirstSpaceChar;
  r.dateSeparator = s.CDROMDateSeparator;
  r.writeDownloadCounters = s.WriteDLCounters;
  r.backup = s.BackupFILESBBS;
  return r;
}

bool IsIgnoredFile(const FilesBbsRules& rules, std::string_view fileName) {
  // Patterns are matched as stored against the name as the directory search
  // spells it (upper case): DUV.CFG documents them as upper-case patterns.
  for (const std::string& pattern : rules.ignoreFiles)
    if (WildcardMatch(pattern, fileName)) return true;
  return false;
}
