/*
 * Runs the screen for one file area: EditArea loads the list into an EditAreaState, then redraws
 * and hands keys to HandleEditKey until s.leave is set. Commands do not draw or return results;
 * they set redraw flags, pendingError and leave in that shared state, and the loop acts on them at
 * its next turn. Saving goes through SaveEditedArea.
 */
#include "duv/editarea/edit_area.h"

#include <algorithm>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/edit_screen.h"
#include "duv/editarea/edit_state.h"
#include "duv/editarea/key_map.h"
#include "duv/editarea/sort.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "duv/state.h"
#include "duv/ui/list_cursor.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// The area directory must exist: offer to create it. False: leave the area.
bool CheckAreaPath(const std::string& path) {
  // Changing into the directory serves as the test that it exists, which is why the start
  // directory is restored below on either outcome.
  bool ok = plat::ChangeDir(path);
  if (!ok) {
    ShowErrorLine("@X0FP@X07ath not found", BeepKind::Error, "  @X0FC@X07reate the directory now @X0F? ");
    SetCursorShape(kCursorUnderline);
    int key = ReadKeyInSet("\r\x1bYyNn");
    SetCursorShape(kCursorOff);
    ok = (key == plat::kKeyEnter || key == 'Y' || key == 'y') && MakeDirPath(path);
  }
  plat::ChangeDir(g_state.startDir);
  return ok;
}

// When the save fails leave stays false, so the screen remains open with the edits and the error
// shown.
void LeaveAfterSave(EditAreaState& s, bool quit) {
  if (s.changed && !SaveEditedArea(s, true)) return;
  s.leave = true;
  s.quitProgram = quit;
}

void AskSaveAndLeave(EditAreaState& s) {
  ClearMessageLine();
  Beep(BeepKind::Question);
  WriteColor("@X0FS@X07ave changes before exiting @X0F? " + YesNoWidget(true));
  switch (ReadYesNo(true)) {
    case YesNo::Yes: LeaveAfterSave(s, false); break;
    case YesNo::No: s.leave = true; break;
    case YesNo::Esc: break;
  }
  // Reached with leave unset after ESC or a failed save; the question has to give way to the
  // status bar again.
  if (!s.leave) s.redrawStatus = true;
}

}  // namespace

// True only when the file was written. On failure changed keeps its value and pendingError says
// why.
bool SaveEditedArea(EditAreaState& s, bool sortFirst) {
  // The list holds only the first 5000 entries, so writing it would drop the others from the file.
  if (s.overflow) {
    s.pendingError = "@X0FF@X07ILES.BBS not saved: over 5000 entries@X0F!";
    return false;
  }
  if (s.unreadable) {
    s.pendingError = "@X0FF@X07ILES.BBS not saved: it could not be read@X0F!";
    return false;
  }
  if (sortFirst && g_settings.AutoSort != 0) {
    AutoSort(s.list, s.area, s.layout);
    s.redrawPage = true;
  }
  try {
    ShowBusyNotice(" Writing FILES.BBS...");
    SaveFilesBbs(s.list, s.area.listPath, s.area.dateFormat, s.layout, FilesBbsRulesOf(g_settings));
  } catch (const plat::IoError& e) {
    s.pendingError = IoErrorText("Cannot save", e, e.file.empty() ? s.area.listPath : e.file);
    s.redrawHeader = true;
    return false;
  }
  s.changed = false;
  s.redrawHeader = true;
  return true;
}

void SaveArea(EditAreaState& s) { SaveEditedArea(s, false); }
void SaveAndLeave(EditAreaState& s) { LeaveAfterSave(s, false); }
void SaveAndQuit(EditAreaState& s) { LeaveAfterSave(s, true); }

// The first call during marking only ends the marking; leaving takes another.
void LeaveOrStopMarking(EditAreaState& s) {
  if (s.marking) {
    s.marking = false;
    s.redrawStatus = s.redrawPage = true;
  } else if (!s.changed) {
    s.leave = true;
  } else {
    AskSaveAndLeave(s);
  }
}

AreaExit EditArea(int areaIndex) {
  SetCursorShape(kCursorOff);
  if (areaIndex < 0 || areaIndex >= AreaCount()) return AreaExit::ToSelection;
  std::optional<FileCfgRecord> record = ReadFileCfgRecord(FileCfgPath(), AreaAt(areaIndex).recordNumber);
  if (!record) return AreaExit::ToSelection;

  EditAreaState s;
  s.area = *record;
  s.areaIndex = areaIndex;
  s.areaPath = WithoutSeparator(s.area.filePath);
  s.statusBar = std::min<int>(g_settings.DefaultStatusBar, kStatusBars - 1);
  s.cursor.pageSize = ListRows();

  // One read for the layout and the entries.
  const bool read = LoadFilesBbs(s.list, s.area, s.layout, FilesBbsRulesOf(g_settings));
  s.overflow = s.list.Truncated();
  // A list file that does not exist is not an error: the area just starts empty and can be saved.
  s.unreadable = !read && plat::PathExists(s.area.listPath);
  if (!CheckAreaPath(s.areaPath)) return AreaExit::ToSelection;

  if (s.overflow) s.pendingError = "@X0FO@X07ver 5000 entries: first 5000 shown, no saving@X0F!";
  // Comes second, so it replaces the message above if both apply.
  if (s.unreadable) s.pendingError = "@X0FF@X07ILES.BBS cannot be read: saving is off@X0F!";
  while (!s.leave) {
    RedrawEditScreen(s);
    const plat::Key key = plat::ReadKey();
    if (key == plat::ScanKey(plat::kScanResize)) {
      // The page size must follow the new screen height before the next redraw.
      s.cursor.SetPageSize(ListRows());
      s.redrawAll = true;
    } else if (!key.IsMouse()) HandleEditKey(s, key);
    else if (MoveByMouse(s, key)) HandleEditKey(s, plat::CharKey(plat::kKeyEnter));
  }
  return s.quitProgram ? AreaExit::LeaveProgram : AreaExit::ToSelection;
}
