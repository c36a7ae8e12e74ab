#include "duv/editarea/key_map.h"

#include <algorithm>
#include <string>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/help.h"
#include "duv/editarea/sort.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// Conditions of the key map.
enum : unsigned {
  kNotEmpty = 1,
  kNotMarking = 2,
  kAFile = 4,      // neither missing nor a text entry
  kNotText = 8,
  kTagged = 16,
  kBelowMax = 32,  // fewer than kMaxEntries entries
};

// What a command redraws afterwards, and what it does to the state besides
// its operation.
enum : unsigned {
  kFull = 1,
  kPage = 2,
  kStatus = 4,
  kHeader = 8,
  kHighlight = 16,
  kSetsChanged = 32,
  kPageToCurrent = 64,   // page start = current rounded down to a page
  kClampCurrent = 128,   // a current index past the end goes onto the last entry
  kForgetStatus = 256,   // layouts without size and date: check every entry again
};

using Operation = void (*)(EditAreaState&);

struct KeyCommand {
  int ch;    // the character (letters in upper case), or 0 with scan
  int scan;
  unsigned conditions;
  Operation operation;  // nullptr: the command is not part of the program yet
  unsigned after;
};

int Count() { return g_entryList.Count(); }
FileEntry& Current(EditAreaState& s) { return g_entryList[s.current]; }

bool IsFile(const FileEntry& e) { return (e.flags & (kEntryMissing | kEntryText)) == 0; }

// ---- Commands built here ---------------------------------------------------------

void ShowHelp(EditAreaState&) { ShowEditAreaHelp(); }

void ToggleTagAndMoveDown(EditAreaState& s) {
  FileEntry& e = Current(s);
  e.flags ^= kEntryTagged;
  g_entryList.taggedCount += e.IsTagged() ? 1 : -1;
  if (s.current < Count() - 1) ++s.current;
  if (s.current - s.pageStart >= kPageRows) {
    s.pageStart += kPageRows;
    s.redrawPage = true;
  } else {
    s.redrawHighlight = true;
  }
}

void StartMarking(EditAreaState& s, bool withDialog) {
  if (s.marking) s.redrawPage = true;  // the old range colours go
  s.marking = true;
  s.markStart = s.current;
  s.markWithDialog = withDialog;
}

void SortQuestion(EditAreaState& s) {
  switch (AskSortWholeOrRange()) {
    case SortChoice::WholeArea: {
      int first = -1, last = -1;
      SortDialog(first, last, s.area, s.layout, s.changed);
      break;
    }
    case SortChoice::MarkRange: StartMarking(s, true); break;
    case SortChoice::None: break;
  }
}

// Room on row 25 inside the frame: 80 columns less the two dashes and a
// blank at each end, and the last column, where the cursor would scroll.
constexpr size_t kMessageRoom = 73;

// A long path is cut at its start: its end names the file.
std::string PathTail(const std::string& path, size_t max) {
  if (path.size() <= max) return path;
  return "..." + path.substr(path.size() - (max - 3));
}

// "What failed FILE : reason!" cut to fit row 25.
std::string IoErrorText(std::string_view what, const plat::IoError& e, const std::string& file) {
  std::string name = PathTail(file.empty() ? e.file : file, 40);
  size_t used = what.size() + 1 + name.size() + 4;
  std::string reason = CutString(e.reason, used < kMessageRoom ? kMessageRoom - used : 0);
  return "@X0F" + std::string(what.substr(0, 1)) + "@X07" + std::string(what.substr(1)) + " @X0B" +
         name + "@X07 : " + reason + "@X0F!";
}

// A shell that cannot reach the area path reports it; the area and its
// changes stay.
void Shell(EditAreaState& s) {
  try {
    DosShell(g_state.startDir, s.areaPath);
  } catch (const plat::IoError& e) {
    s.pendingError = IoErrorText("Cannot open a shell in", e, s.areaPath);
  }
}

void StartDefaultSortMarking(EditAreaState& s) {
  StartDefaultSortRange();
  StartMarking(s, false);
}

// The keys of the table. Commands that later parts of the program provide are
// listed with a null operation (named in the comment) and do nothing yet.
const KeyCommand kCommands[] = {
    {kKeyEnter, 0, kNotEmpty | kNotMarking, nullptr /* ViewFile, EditDescription */, kFull},
    {'\t', 0, kNotEmpty | kNotMarking, nullptr /* EditDescription */, kFull},
    {'E', 0, kNotEmpty | kNotMarking, nullptr /* EditDescription */, kFull},
    {'V', 0, kNotEmpty | kNotMarking | kAFile, nullptr /* ViewFile */, kFull},
    {'D', 0, kNotEmpty | kNotMarking | kNotText, nullptr /* EditDownloadCounter */, kStatus | kPage},
    {'R', 0, kNotEmpty | kNotMarking | kNotText, nullptr /* RenameEntry */, kStatus | kPage},
    {'T', 0, kNotEmpty | kNotMarking, nullptr /* TouchEntries */, kStatus | kPage},
    {'U', 0, kNotEmpty | kNotMarking | kNotText, nullptr /* RewardUploader */, kStatus | kPage},
    {0, plat::kScanDel, kNotMarking, nullptr /* DeleteEntries */, kStatus | kPage},
    {0, plat::kScanIns, kBelowMax | kNotMarking, nullptr /* InsertTextLine */,
     kPage | kSetsChanged | kPageToCurrent},
    {'M', 0, kTagged | kNotMarking, nullptr /* MoveTaggedEntries */, kStatus | kPage | kSetsChanged},
    {'H', 0, kNotMarking, nullptr /* HurlEntries */,
     kFull | kSetsChanged | kClampCurrent | kPageToCurrent},
    {'W', 0, kNotMarking, nullptr /* RunHurlWizard */, kFull | kClampCurrent | kPageToCurrent},
    {'C', 0, kNotMarking, nullptr /* CopyEntries */, kFull},
    {'K', 0, kNotMarking, nullptr /* KillEntries */, kStatus | kPage},
    {'A', 0, kNotMarking, nullptr /* AdoptFiles */, kHeader | kPage},
    {'!', 0, 0, nullptr /* RescanEntries */, kPage},
    {' ', 0, kNotEmpty | kNotMarking, ToggleTagAndMoveDown, 0},
    {'*', 0, kNotMarking, nullptr /* InvertTags */, kPage},
    {1 /* CTRL-A */, 0, kNotMarking, nullptr /* TagAll */, kPage},
    {21 /* CTRL-U */, 0, kNotMarking, nullptr /* UntagAll */, kPage},
    {0, plat::kScanF1 + 4 /* F5 */, kNotMarking, nullptr /* UntagAll */, kPage},
    {'S', 0, kNotMarking, nullptr /* SelectEntries */, kFull},
    {'L', 0, kNotEmpty | kNotMarking, nullptr /* LocateEntry */, kFull},
    {'F', 0, kNotEmpty | kNotMarking, nullptr /* FindText */, kStatus | kPage},
    {'I', 0, kTagged | kNotMarking, nullptr /* ShowTaggedInfo */, kFull},
    {'O', 0, kNotEmpty | kNotMarking, SortQuestion, kStatus | kPage},
    {0, plat::AltScanCode('W'), 0, StartDefaultSortMarking, kStatus | kHighlight},
    {'P', 0, kNotEmpty | kNotMarking, nullptr /* SimulateProBoardList */, kFull},
    {0, plat::AltScanCode('F'), 0, nullptr /* ShowFreeSpace */, kFull},
    {0, plat::AltScanCode('T'), kNotMarking, nullptr /* ChangeFilesBbsLayout */, kHeader | kPage},
    {0, plat::AltScanCode('J'), 0, Shell, kFull | kForgetStatus},
    {8 /* CTRL-H */, 0, 0, nullptr /* CreateHtmlListing */, kFull},
    {0, plat::kScanF1, 0, ShowHelp, kFull},
    {'?', 0, 0, ShowHelp, kFull},
};

bool ConditionsHold(const EditAreaState& s, unsigned c) {
  if ((c & kNotEmpty) && Count() == 0) return false;
  if ((c & kNotMarking) && s.marking) return false;
  if ((c & kTagged) && g_entryList.taggedCount < 1) return false;
  if ((c & kBelowMax) && Count() >= kMaxEntries) return false;
  if (c & (kAFile | kNotText)) {
    if (Count() == 0) return false;
    const FileEntry& e = g_entryList[s.current];
    if ((c & kNotText) && e.IsText()) return false;
    if ((c & kAFile) && !IsFile(e)) return false;
  }
  return true;
}

void ApplyAfter(EditAreaState& s, unsigned after) {
  if (after & kSetsChanged) s.changed = true;
  if ((after & kClampCurrent) && s.current > Count() - 1) s.current = std::max(Count() - 1, 0);
  if (after & kPageToCurrent) s.pageStart = s.current / kPageRows * kPageRows;
  if ((after & kForgetStatus) && s.layout != FilesBbsLayout::FDSE &&
      s.layout != FilesBbsLayout::FSDE) {
    for (auto& e : g_entryList.entries) e->flags &= ~(kEntryPresent | kEntryMissing);
  }
  if (after & kFull) s.redrawAll = true;
  if (after & kPage) s.redrawPage = true;
  if (after & kStatus) s.redrawStatus = true;
  if (after & kHeader) s.redrawHeader = true;
  if (after & kHighlight) s.redrawHighlight = true;
}

// ---- Bulk commands ------------------------------------------------------------------

constexpr BulkCommand kFormatDescription{" Formatting descriptions...", " Formatting description...",
                                         false, false, nullptr /* FormatDescription */};
constexpr BulkCommand kGetDescription{" Getting descriptions...", " Getting description...", true,
                                      false, nullptr /* GetDescription */};
constexpr BulkCommand kPutDescription{" Putting descriptions into DIZ...",
                                      " Putting description into DIZ...", true, true,
                                      nullptr /* PutDescription */};

void RunCtrlFCommand(EditAreaState& s, int n) {
  if (Count() == 0 || s.marking || GetCtrlFKey(g_settings, n).Cmd.empty()) return;
  const BulkCommand command{"", "", true, true, nullptr /* RunCtrlFKey */, n};
  if (RunBulkCommand(s, command)) s.redrawAll = true;
}

// ---- Navigation -----------------------------------------------------------------------

void AfterMove(EditAreaState& s, bool pageMoved) {
  if (pageMoved) s.redrawPage = true;
  else s.redrawHighlight = true;
}

bool Navigate(EditAreaState& s, int scan) {
  const int count = Count();
  const int last = std::max(count - 1, 0);
  switch (scan) {
    case plat::kScanLeft:
      s.statusBar = s.statusBar == 0 ? kStatusBars - 1 : s.statusBar - 1;
      s.redrawStatus = true;
      return true;
    case plat::kScanRight:
      s.statusBar = s.statusBar == kStatusBars - 1 ? 0 : s.statusBar + 1;
      s.redrawStatus = true;
      return true;
    case plat::kScanUp:
      if (s.current == 0) return true;
      --s.current;
      if (s.current < s.pageStart) {
        --s.pageStart;
        AfterMove(s, true);
      } else {
        AfterMove(s, false);
      }
      return true;
    case plat::kScanDown:
      if (s.current >= count - 1) return true;
      ++s.current;
      if (s.current - s.pageStart >= kPageRows) {
        ++s.pageStart;
        AfterMove(s, true);
      } else {
        AfterMove(s, false);
      }
      return true;
    case plat::kScanPgUp:
      if (s.current > kPageRows - 1) {
        s.pageStart = std::max(s.pageStart - kPageRows, 0);
        s.current -= kPageRows;
      } else {
        s.pageStart = s.current = 0;
      }
      s.redrawPage = true;
      return true;
    case plat::kScanPgDn:
      if (s.current + kPageRows < count) {
        s.pageStart += kPageRows;
        s.current = std::min(s.current + kPageRows, last);
      } else {
        s.current = last;
        s.pageStart = std::max(s.current - (kPageRows - 1), 0);
      }
      s.redrawPage = true;
      return true;
    case plat::kScanHome:
      s.current = s.pageStart;
      AfterMove(s, s.marking);
      return true;
    case plat::kScanEnd:
      s.current = std::min(s.pageStart + kPageRows - 1, last);
      AfterMove(s, s.marking);
      return true;
    case plat::kScanCtrlHome:
    case plat::kScanCtrlPgUp:
      s.current = s.pageStart = 0;
      s.redrawPage = true;
      return true;
    case plat::kScanCtrlEnd:
    case plat::kScanCtrlPgDn:
      s.current = last;
      s.pageStart = last / kPageRows * kPageRows;
      s.redrawPage = true;
      return true;
    default:
      return false;
  }
}

// ---- Range marking, clipboard ------------------------------------------------------------

void EndMarkedRange(EditAreaState& s) {
  // On an empty list (ALT-W works there too) the range is empty: nothing to sort.
  if (Count() > 0) {
    int first = s.markStart, last = s.current;
    FinishSortRange(first, last, s.current, s.markWithDialog, s.area, s.layout, s.changed);
    s.changed = true;
  }
  s.marking = false;
  s.redrawHeader = s.redrawStatus = s.redrawPage = true;
}

void StopMarking(EditAreaState& s) {
  s.marking = false;
  s.redrawStatus = s.redrawPage = true;
}

void CopyToClipboard(EditAreaState& s, bool cut) {
  FileEntry& e = Current(s);
  g_state.clipboard = e.lines;
  if (cut) {
    e.lines.clear();
    s.changed = true;
    s.redrawHighlight = true;
  }
}

void PasteClipboard(EditAreaState& s) {
  Current(s).lines = g_state.clipboard;
  s.changed = true;
  s.redrawHighlight = true;
}

// ---- Saving and leaving ----------------------------------------------------------------------

void LeaveAfterSave(EditAreaState& s, bool quit) {
  if (s.changed && !SaveEditedArea(s, true)) return;
  s.leave = true;
  s.quitProgram = quit;
}

void AskSaveAndLeave(EditAreaState& s) {
  ClearMessageLine();
  Beep(kBeepQuestion);
  WriteColor("@X0FS@X07ave changes before exiting @X0F? " + YesNoWidget(true));
  switch (ReadYesNo(true)) {
    case YesNo::Yes: LeaveAfterSave(s, false); break;
    case YesNo::No: s.leave = true; break;
    case YesNo::Esc: s.redrawStatus = true; break;
  }
  if (!s.leave) s.redrawStatus = true;
}

bool HandleSaveAndLeave(EditAreaState& s, EditKey k) {
  const int altS = plat::AltScanCode('S'), altX = plat::AltScanCode('X');
  if ((k.ch == 0 && k.scan == plat::kScanF1 + 1) || k.ch == 19 /* CTRL-S */) {
    SaveEditedArea(s, false);
    s.redrawHeader = true;
    return true;
  }
  if (k.ch == 0 && k.scan == altS) {
    if (!s.marking) LeaveAfterSave(s, false);
    return true;
  }
  if (k.ch == 0 && k.scan == altX) {
    LeaveAfterSave(s, true);
    return true;
  }
  if (k.ch == kKeyEsc) {
    if (s.marking) StopMarking(s);
    else if (!s.changed) s.leave = true;
    else AskSaveAndLeave(s);
    return true;
  }
  return false;
}

bool HandleClipboard(EditAreaState& s, int ch) {
  if (ch != 3 && ch != 24 && ch != 22) return false;  // CTRL-C, CTRL-X, CTRL-V
  if (Count() == 0 || s.marking) return true;
  if (ch == 22) PasteClipboard(s);
  else CopyToClipboard(s, ch == 24);
  return true;
}

bool HandleBulk(EditAreaState& s, EditKey k) {
  const BulkCommand* command = nullptr;
  unsigned after = 0;
  switch (k.ch) {
    case 6: command = &kFormatDescription; after = kHeader | kHighlight | kSetsChanged; break;
    case 7: command = &kGetDescription; after = kFull | kSetsChanged; break;
    case 16: command = &kPutDescription; after = kFull; break;
    default: break;
  }
  if (k.ch == 0 && k.scan >= plat::kScanCtrlF1 && k.scan < plat::kScanCtrlF1 + 10) {
    RunCtrlFCommand(s, k.scan - plat::kScanCtrlF1 + 1);
    return true;
  }
  if (!command) return false;
  if (command->operation && RunBulkCommand(s, *command)) ApplyAfter(s, after);
  return true;
}

}  // namespace

EditKey ReadEditKey() {
  plat::Flush();
  EditKey k;
  k.ch = plat::ReadKey();
  if (k.ch == 0) k.scan = plat::ReadKey();
  return k;
}

bool RunBulkCommand(EditAreaState& s, const BulkCommand& command) {
  if (!command.operation) return false;
  if (g_entryList.taggedCount > 0 && !s.marking) {
    if (!command.pluralNotice.empty()) {
      ShowBusyLine(command.pluralNotice);
      plat::Delay(250);
    }
    for (int i = 0; i < Count(); ++i) {
      FileEntry& e = g_entryList[i];
      if (!e.IsTagged()) continue;
      if (command.filesOnly) {
        if (e.NeedsStatusCheck()) CheckFileStatus(e, s.area, s.layout);
        if (!IsFile(e)) continue;
      }
      command.operation(s, e, command.argument);
      if (command.recheckAfter) CheckFileStatus(e, s.area, s.layout);
    }
    return true;
  }
  if (Count() == 0 || s.marking) return false;
  FileEntry& e = Current(s);
  if (command.filesOnly) {
    if (e.NeedsStatusCheck()) CheckFileStatus(e, s.area, s.layout);
    if (!IsFile(e)) return false;
  }
  if (!command.singularNotice.empty()) {
    ShowBusyLine(command.singularNotice);
    plat::Delay(250);
  }
  command.operation(s, e, command.argument);
  if (command.recheckAfter) CheckFileStatus(e, s.area, s.layout);
  return true;
}

bool SaveEditedArea(EditAreaState& s, bool sortFirst) {
  if (s.overflow) {
    s.pendingError = "@X0FF@X07ILES.BBS not saved: it holds more than 5000 entries@X0F!";
    return false;
  }
  if (s.unreadable) {
    s.pendingError = "@X0FF@X07ILES.BBS not saved: it could not be read@X0F!";
    return false;
  }
  if (sortFirst && g_settings.AutoSort != 0) {
    ShowBusyLine(" Sorting files...");
    AutoSort(s.area, s.layout);
    s.redrawPage = true;
  }
  try {
    SaveFilesBbs(s.area, s.layout);
  } catch (const plat::IoError& e) {
    s.pendingError = IoErrorText("Cannot save", e, e.file.empty() ? s.area.listPath : e.file);
    s.redrawHeader = true;
    return false;
  }
  s.changed = false;
  s.redrawHeader = true;
  return true;
}

void HandleEditKey(EditAreaState& s, EditKey k) {
  if (k.ch == 0 && Navigate(s, k.scan)) return;
  if (HandleSaveAndLeave(s, k)) return;
  if (k.ch == kKeyEnter && s.marking) {
    EndMarkedRange(s);
    return;
  }
  if (HandleClipboard(s, k.ch)) return;
  if (HandleBulk(s, k)) return;

  int ch = k.ch;
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  for (const KeyCommand& c : kCommands) {
    if (c.ch != ch || (ch == 0 && c.scan != k.scan)) continue;
    if (!c.operation || !ConditionsHold(s, c.conditions)) return;
    c.operation(s);
    ApplyAfter(s, c.after);
    return;
  }
}
