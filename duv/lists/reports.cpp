// FREQList, missing-files and orphan-files reports, and the pieces every
// compiler shares: walking FILECFG.PRO and the area selection rule.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "platform/dosfs.h"

std::string ListAreaName(const FileCfgRecord& area, const Settings& settings) {
  return FilterDescription(area.name, false, settings);
}

// Group 0 accepts each area, as does allGroups == 1; otherwise one of the area's own groups has to
// equal the wanted one. The level bounds are inclusive on both sides.
bool AreaMatchesList(const FileCfgRecord& area, int16_t group, uint16_t minLevel, uint16_t maxLevel) {
  bool groupOk = group == 0 || area.allGroups == 1;
  // The groups are bytes, so a wanted group above 255 or below 0 can be met only through
  // allGroups. A 0 among them equals only group 0, which has already passed.
  for (uint8_t g : area.groups) groupOk = groupOk || g == group;
  // The level is read as a signed 16-bit number while the bounds are unsigned. A stored 40000
  // becomes -25536 and fails even a minLevel of 0, so levels from 32768 up match no list.
  const int32_t level = static_cast<int16_t>(area.level);
  return groupOk && level >= minLevel && level <= maxLevel;
}

namespace {

const std::string kRuleEq(78, '=');
const std::string kRuleDash(78, '-');

// The frame and area headers the missing and orphan reports share.
class Report {
 public:
  // Both references are kept, so the output and the settings have to outlive the report.
  Report(plat::AtomicFile& out, std::string_view title, const Settings& settings)
      : out_(out), settings_(settings) {
    out_.WriteLine(kRuleEq);
    out_.WriteLine(title);
    out_.WriteLine(kRuleEq);
  }

  // Writes nothing yet: the header waits for the first line, so an area without findings leaves no
  // trace in the report. The pointer is kept, so the area must stay alive until its last line, and
  // this call must come before any Line, Text or Heading.
  void StartArea(const FileCfgRecord& area) {
    area_ = &area;
    headerWritten_ = false;
  }

  void Line(const std::string& name, const std::string& ext) { Text(name + "." + ext); }

  // A line of its own under the area's header, not counted.
  void Heading(std::string_view text) {
    Header();
    out_.WriteLine("");
    out_.WriteLine(text);
  }

  // One counted line as given.
  void Text(const std::string& line) {
    Header();
    out_.WriteLine(line);
    // The total runs over the whole report; StartArea does not reset it.
    ++total_;
  }

  // Written even when no area had a finding; the total then reads " Total : 0 missing files."
  void Finish(std::string_view totalText, std::string_view endText) {
    out_.WriteLine("");
    out_.WriteLine(kRuleEq);
    out_.WriteLine(" Total : " + std::to_string(total_) + std::string(totalText));
    out_.WriteLine("");
    out_.WriteLine(endText);
    out_.WriteLine(kRuleEq);
  }

 private:
  void Header() {
    if (!headerWritten_) {
      out_.WriteLine("");
      out_.WriteLine(kRuleDash);
      out_.WriteLine(" Area #" + PadLeft(std::to_string(area_->recordNumber), ' ', 4) + " : " +
                     ListAreaName(*area_, settings_));
      out_.WriteLine(" Filepath   : " + area_->filePath);
      out_.WriteLine(kRuleDash);
      out_.WriteLine("");
      headerWritten_ = true;
    }
  }

  plat::AtomicFile& out_;
  const FileCfgRecord* area_ = nullptr;
  bool headerWritten_ = false;
  int64_t total_ = 0;
  const Settings& settings_;
};

}  // namespace

int CompileFreqList(const FreqListDef& def, const Settings& s) {
  return RunCompile(ListLabel(ListKind::FreqList, def.Tag), [&](CompileOutputs& outputs) {
    plat::AtomicFile& out = outputs.Begin(def.fn);
    ForEachBoardArea([&](const FileCfgRecord& area) {
      // Returns from the callback only, so the walk goes on with the next area.
      if (!SelectedByDefinition(area, def)) return;
      ShowCompileProgress(area.recordNumber, ListAreaName(area, s));
      std::string line = WithoutSeparator(area.filePath);
      if (s.FREQListFormat == 0) line += "\\*.*";
      out.WriteLine(line);
    });
  });
}

int CompileMissingList(const Settings& s) {
  // Without a file name the report is skipped and counts as a success. RunCompile is not entered
  // on this path, so EndCompile is called directly.
  if (s.MissingList_fn.empty()) {
    EndCompile();
    return kListOk;
  }
  return RunCompile("@X71Missing list", [&](CompileOutputs& outputs) {
    Report report(outputs.Begin(s.MissingList_fn), " Missing files list   -   Compiled by DUV", s);
    const auto scanned = [&](const FileCfgRecord& area) {
      return !area.IsEmpty() && (s.MissingListScanCD || !area.IsCDROM());
    };
    ForEachAreaRead(scanned, AreaReading::CheckedEntries, s, [&](const FileCfgRecord& area, AreaRead& read) {
      report.StartArea(area);
      read.entries.ForEach([&](const FileEntry& e) {
        if (!e.IsText() && e.IsMissing()) report.Line(e.name, e.extension);
      });
    });
    report.Finish(" missing files.", " End of missing files report.");
  });
}

// Compares names through two sets. With A.ZIP and B.ZIP on disk and only A.ZIP in the listing,
// keys holds both, listed holds A.ZIP, and B.ZIP is reported.
int CompileOrphanList(const Settings& s) {
  if (s.OrphanList_fn.empty()) {
    EndCompile();
    return kListOk;
  }
  return RunCompile("@X71Orphan list", [&](CompileOutputs& outputs) {
    Report report(outputs.Begin(s.OrphanList_fn), " Orphan list   -   Compiled by DUV", s);
    const FilesBbsRules rules = FilesBbsRulesOf(s);
    const auto scanned = [&](const FileCfgRecord& area) {
      return !area.IsEmpty() && (s.OrphanListScanCD || !area.IsCDROM());
    };
    ForEachAreaRead(scanned, AreaReading::ListedEntriesAndFiles, s,
                    [&](const FileCfgRecord& area, AreaRead& read) {
                      // NAME.EXT of each file that may be an orphan; the listing is streamed
                      // past them, so memory follows the directory, not the FILES.BBS.
                      std::vector<std::pair<std::string, std::string>> candidates;  // base, ext
                      // keys holds what the directory has, listed the part of it that the listing
                      // also names; listed can therefore never outgrow keys.
                      std::unordered_set<std::string> keys, listed;
                      for (const plat::DirEntry& found : read.files) {
                        if (IsIgnoredFile(rules, found.name)) continue;
                        // The lookup below is exact, so the disk name is upper-cased and cut to
                        // the entry field lengths before it is compared with an entry's name and
                        // extension as they stand.
                        const NameParts parts = SplitName(UpperCase(found.name), kMaxNameLength);
                        candidates.emplace_back(parts.base, CutString(parts.ext, kMaxExtLength));
                        // The dot is added even when the extension is empty, here and on the entry
                        // side, so README is "README." in both sets.
                        keys.insert(candidates.back().first + '.' + candidates.back().second);
                      }
                      // With no candidate there is nothing to look up, and the listing is not gone
                      // through at all.
                      if (!keys.empty()) {
                        // Text entries have empty names and never keep a file from being an orphan.
                        read.entries.ForEachAsListed([&](const FileEntry& e) {
                          if (e.IsText()) return;
                          std::string key = e.name + '.' + e.extension;
                          if (keys.count(key)) listed.insert(std::move(key));
                        });
                      }
                      report.StartArea(area);
                      // Goes through the vector and not the set, because an unordered set would
                      // lose the order in which the directory gave the files.
                      for (const auto& [base, ext] : candidates)
                        if (listed.count(base + '.' + ext) == 0) report.Line(base, ext);
                      // Uploads whose names DOS cannot hold: no entry can list them.
                      bool headed = false;
                      // The heading waits for the first name that is not ignored, so it appears at
                      // most once per area and not at all when each name is ignored. The heading
                      // is not counted, the names are.
                      for (const std::string& name : read.nonDosNames) {
                        if (IsIgnoredFile(rules, UpperCase(name))) continue;
                        if (!headed) report.Heading(" Files whose names DOS cannot hold");
                        headed = true;
                        std::string shown = name;
                        // The cast matters where char is signed: a byte such as 0x84 would be
                        // negative there, hence below 32, and would turn into '?' too.
                        for (char& c : shown)
                          if (static_cast<unsigned char>(c) < 32 || c == 127)
                            c = '?';  // never a line end or control
                        report.Text(shown);
                      }
                    });
    report.Finish(" orphan files.", " End of orphan report.");
  });
}
