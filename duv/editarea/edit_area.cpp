#include "duv/editarea/edit_area.h"

#include <algorithm>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/edit_screen.h"
#include "duv/editarea/edit_state.h"
#include "duv/editarea/key_map.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "platform/dosfs.h"

namespace {

// The list is released however the screen is left.
struct ReleaseOnExit {
  ~ReleaseOnExit() { ReleaseEntries(); }
};

std::string WithoutTrailingBackslash(std::string path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// The area directory must exist: offer to create it. False: leave the area.
bool CheckAreaPath(const std::string& path) {
  bool ok = plat::ChangeDir(path);
  if (!ok) {
    ClearMessageLine();
    Beep(kBeepError);
    WriteColor("@X04\xC4@X0C\xC4 @X0FP@X07ath not found @X0C\xC4@X04\xC4  @X0FC@X07reate the directory now @X0F? ");
    SetCursorShape(kCursorUnderline);
    int key = ReadKeyInSet("\r\x1bYyNn");
    SetCursorShape(kCursorOff);
    ok = (key == kKeyEnter || key == 'Y' || key == 'y') && MakeDirPath(path);
  }
  plat::ChangeDir(g_state.startDir);
  return ok;
}

}  // namespace

void EditArea(int& areaIndex) {
  SetCursorShape(kCursorOff);
  if (areaIndex < 0 || areaIndex >= AreaCount()) return;
  std::optional<FileCfgRecord> record = ReadFileCfgRecord(AreaAt(areaIndex).recordNumber);
  if (!record) return;

  EditAreaState s;
  s.area = *record;
  s.areaIndex = areaIndex;
  s.areaPath = WithoutTrailingBackslash(s.area.filePath);
  g_state.currentAreaPath = s.areaPath;
  s.statusBar = std::min<int>(g_settings.DefaultStatusBar, kStatusBars - 1);

  ReleaseOnExit release;
  ReleaseEntries();
  // One read for the layout and the entries.
  const bool read = LoadFilesBbs(g_entryList, s.area, s.layout);
  s.overflow = g_entryList.Truncated();
  s.unreadable = !read && plat::PathExists(s.area.listPath);
  if (!CheckAreaPath(s.areaPath)) return;

  if (s.overflow)
    s.pendingError = "@X0FM@X07ore than 5000 entries: only the first 5000 are shown, saving is off@X0F!";
  if (s.unreadable)
    s.pendingError = "@X0FF@X07ILES.BBS cannot be read: saving is off@X0F!";
  while (!s.leave) {
    RedrawEditScreen(s);
    EditKey key = ReadEditKey();
    if (s.messageShown) {
      s.messageShown = false;
      s.redrawStatus = true;
    }
    HandleEditKey(s, key);
  }
  if (s.quitProgram) areaIndex = -2;
}
