// W: hurls files to other areas by the HurlWizard rules of DUV.CFG. For each
// file the first fitting rule is offered; the sysop hurls, tries the next
// rule, skips the file or stops.
#include <map>
#include <string>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/entry_files.h"
#include "duv/editarea/transfer.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/frame_window.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// Rows 9 to 13 hold the description, 14 the divider, and 15 and 16 the offer, so these must stay
// between the two frame rows.
constexpr int kTitleRow = 7, kFrameBottom = 17;

// A rule fits when its wildcard, its first-letter range and its description text all agree; a
// criterion left open passes every file.
bool RuleFits(const HurlWizardDef& rule, const FileEntry& e) {
  // The dot is added even when the extension is empty, so the pattern is matched against "NAME."
  // in that case.
  if (!WildcardMatch(rule.WildCard, e.name + "." + e.extension)) return false;
  // Two zero bytes (no fnRange given) or a blank first character: any letter.
  const bool open = (rule.fnRange[0] == '\0' && rule.fnRange[1] == '\0') || rule.fnRange[0] == ' ';
  // Both bounds are inclusive and compared by byte value: with A to M, "DUVDOS10" fits and "ZIP1"
  // does not, nor does a lower-case "duv". The casts keep characters above 127 from comparing as
  // negative numbers.
  if (!open) {
    const auto first = static_cast<unsigned char>(e.name.empty() ? '\0' : e.name[0]);
    if (first < static_cast<unsigned char>(rule.fnRange[0]) ||
        first > static_cast<unsigned char>(rule.fnRange[1]))
      return false;
  }
  return rule.InDesc.empty() || DescriptionContains(rule.InDesc, e);
}

// Redrawn for each offered rule, which clears what the previous offer left on rows 15 and 16.
void DrawEntryWindow(const FileEntry& e) {
  DrawFramedWindow("HurlWizard", kTitleRow, kFrameBottom);
  WriteAt(kFrameWindowTextCol, 9, "@X0B" + e.name + "@X03.@X0B" + e.extension);
  // Five lines at most, since a sixth would land on the divider in row 14.
  for (int i = 0; i < 5 && i < e.LineCount(); ++i)
    WriteAt(28, 9 + i, "@X03" + CutString(e.lines[static_cast<size_t>(i)], 45));  // inside the frame
  WriteAt(kFrameWindowCol, 14, "@X08\xC3" + std::string(65, '\xC4') + "\xB4");
}

// NextRule stays with the same file, Skip gives up on that file only, and Stop also ends the walk
// over the remaining tagged files.
enum class Choice { Hurl, NextRule, Skip, Stop };

Choice OfferRule(const HurlWizardDef& rule, int ruleNumber, int areaIndex) {
  if (areaIndex < 0) {
    Beep(BeepKind::Error);
    WriteAt(
        kFrameWindowTextCol, 15,
        "@X0FT@X07he filepath in HurlWizard @X0E" + std::to_string(ruleNumber) + "@X07 doesn't exist @X0F:");
    WriteAt(kFrameWindowTextCol, 16, "@X0B" + rule.ToPath);
    ClearMessageLine();
    WriteColor("@X0FA@X07borting HurlWizard operation.  ");
    WaitForEnter();
    return Choice::Stop;
  }
  const AreaRecord& area = AreaAt(areaIndex);
  WriteAt(kFrameWindowTextCol, 15,
          "@X07Area @X0E" + PadLeft(std::to_string(area.recordNumber), ' ', 4) + "@X07 : @X0F" +
              CutString(area.name, 51));
  WriteAt(22, 16, "@X07" + CutString(rule.ToPath, 51));
  ClearMessageLine();
  WriteColor(KeyCap("ENTER", " Hurl file  ") + KeyCap("C", " Continue  ") + KeyCap("S", " Skip file  ") +
             KeyCap("ESC", " Abort HurlWizard  "));
  switch (ReadKeyInSet("\rCcSs\x1b")) {
    case plat::kKeyEnter: return Choice::Hurl;
    case 'C':
    case 'c': return Choice::NextRule;
    case 'S':
    case 's': return Choice::Skip;
    default: return Choice::Stop;
  }
}

// The directories of one W command, each resolved once: the area's own and
// every rule's target, by the rule's path.
struct WizardDirs {
  plat::DirHandle source;
  bool sourceOpened = false;
  std::map<std::string, TransferDirs> targets;
  std::map<std::string, bool> isSource;

  plat::DirHandle& Source(const EditAreaState& s) {
    if (!sourceOpened) OpenAreaDirectory(source, s.areaPath);
    sourceOpened = true;
    return source;
  }
  // The rule's target names the area's own directory (under any spelling).
  bool IsSource(const EditAreaState& s, const std::string& path) {
    auto it = isSource.find(path);
    if (it != isSource.end()) return it->second;
    plat::DirHandle& from = Source(s);
    plat::DirHandle to;
    const bool same = from.IsOpen() && to.Open(path) && to.Device() == from.Device() &&
                      to.Inode() == from.Inode();
    isSource.emplace(path, same);
    return same;
  }
};

// The checks of a taken rule, then the hurl of the entry.
bool HurlByRule(EditAreaState& s, FileEntry& e, int areaIndex, FilesBbsAppender& appender, WizardDirs& dirs) {
  std::optional<TransferTarget> target = AreaTarget(AreaAt(areaIndex).recordNumber);
  if (!target) {
    s.pendingError = "@X0FT@X07he area's FILECFG.PRO record cannot be read@X0F!";
    return false;
  }
  if (RefuseOwnListing(s, *target)) return false;
  if (!EnsureTargetDirectory(target->dir)) return false;
  EnsureChecked(s, e, dirs.Source(s));
  if (!EnoughSpaceAt(target->dir, e.size)) return false;
  try {
    appender.Prepare(target->area->listPath);
  } catch (const plat::IoError& err) {
    s.pendingError = IoErrorText("Cannot add entries to", err);
    return false;
  }
  auto it = dirs.targets.find(target->dir);
  if (it == dirs.targets.end()) {
    TransferDirs opened;
    if (!OpenTransferDirs(s, *target, opened)) return false;
    it = dirs.targets.emplace(target->dir, std::move(opened)).first;
  }
  const bool hurled = TransferEntries(s, {&e}, it->second, *target, appender, true) == 0;
  // Both directories changed: what the handles list is taken again.
  it->second.from.Refresh();
  it->second.to.Refresh();
  dirs.Source(s).Refresh();
  return hurled;
}

// One entry through the rules: true when it was hurled (work mark set); stop
// is set on ESC or on a rule whose path names no area.
bool WizardEntry(EditAreaState& s, FileEntry& e, FilesBbsAppender& appender, bool& stop, WizardDirs& dirs) {
  e.flags &= ~kEntryWorkMark;
  const int rules = std::min<int>(g_settings.HurlWizardCount, kMaxHurlWizards);
  for (int i = 0; i < rules; ++i) {
    const HurlWizardDef& rule = g_settings.hurlwizards[static_cast<size_t>(i)];
    if (!RuleFits(rule, e)) continue;
    // The file is already there.
    if (rule.ToPath == s.areaPath || dirs.IsSource(s, rule.ToPath)) continue;
    DrawEntryWindow(e);
    const int areaIndex = FindAreaByPath(rule.ToPath);
    switch (OfferRule(rule, i + 1, areaIndex)) {
      case Choice::NextRule: continue;
      case Choice::Skip: return false;
      case Choice::Stop: stop = true; return false;
      case Choice::Hurl: return HurlByRule(s, e, areaIndex, appender, dirs);
    }
  }
  return false;
}

void RunHurlWizardBody(EditAreaState& s) {
  ShowBusyNotice(" HurlWizard...", 300);
  s.redrawAll = true;
  FilesBbsAppender appender(FilesBbsRulesOf(g_settings));
  WizardDirs dirs;
  bool stop = false;
  if (s.list.taggedCount == 0) {
    if (s.Count() == 0) return;
    if (WizardEntry(s, s.Current(), appender, stop, dirs)) {
      RemoveEntry(s.list, s.cursor.current);
      s.changed = true;
    }
    return;
  }
  for (auto& e : s.list.entries) e->flags &= ~kEntryWorkMark;
  {
    ErrorTally errors(s);  // several failed hurls: one line, the count and the last
    for (int i = 0; i < s.Count() && !stop; ++i) {
      FileEntry& e = s.list[i];
      if (!e.IsTagged()) continue;
      WizardEntry(s, e, appender, stop, dirs);
      errors.Take();
    }
  }
  for (int i = s.Count() - 1; i >= 0; --i) {
    if (!(s.list[i].flags & kEntryWorkMark)) continue;
    RemoveEntry(s.list, i);
    s.changed = true;
  }
}

}  // namespace

// An I/O error the steps do not handle themselves goes to row 25.
void RunHurlWizard(EditAreaState& s) {
  GuardIo(s, [&] { RunHurlWizardBody(s); });
}
