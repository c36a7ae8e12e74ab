#include "duv/startup/main_menu.h"

#include <string>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areaselect/area_select.h"
#include "duv/editarea/edit_area.h"
#include "duv/filesbbs/entries.h"
#include "duv/lists/lists.h"
#include "duv/startup/update_filebase.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "duv/ui/pictures.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

using plat::kScanDown;
using plat::kScanUp;
constexpr int kScanAltX = plat::AltScanCode('X');
constexpr int kScanAltJ = plat::AltScanCode('J');

struct MenuEntry {
  char hotkey;
  const char* text;
};
constexpr MenuEntry kItems[8] = {
    {'E', "Edit areas"},      {'A', "Compile AllFiles"}, {'N', "Compile NewFiles"},
    {'F', "Compile FREQList"}, {'M', "Compile Missing"},  {'O', "Compile Orphans"},
    {'U', "Update filebase"},  {'X', "Exit"},
};

void DrawItem(int item, bool selected) {
  GotoXY(29, 10 + item);
  SetTextAttr(selected ? 0x5B : 0x0B);
  WriteColor(std::string("  ") + kItems[item].hotkey + "  ");
  SetTextAttr(selected ? 0x5E : 0x07);
  WriteColor(PadRight(kItems[item].text, ' ', 18));
}

void DrawMenu(int selected) {
  SetCursorShape(kCursorOff);
  DrawMenuBackground();
  for (int i = 0; i < 8; ++i) DrawItem(i, i == selected);
  plat::Flush();
}

// The edit-areas road: area selection and edit-area screen until the sysop
// leaves the selection. False when the sysop left the program (ALT-X).
bool EditAreasLoop() {
  g_state.areaIndex = 0;
  while (true) {
    g_state.areaIndex = SelectArea(g_state.areaIndex, "to edit");
    if (g_state.areaIndex < 0) break;
    EditArea(g_state.areaIndex);
    if (g_state.areaIndex < 0) break;
  }
  return g_state.areaIndex != kAreaLeaveProgram;
}

// A compile that failed has written its error on the compile screen; the menu
// would cover it at once, so the sysop confirms it first.
void ConfirmFailure(int status) {
  if (status == kListOk) return;
  GotoXY(1, 12);
  WaitForEnter();
}

void CompileChosen(ListKind kind) {
  const int index = ChooseListDefinition(kind);
  if (index < 0) return;
  ConfirmFailure(CompileListDefinition(kind, index, g_settings));
}

// Runs one item; false when the menu must be left afterwards.
bool RunItem(int item) {
  switch (item) {
    case kItemEditAreas: return EditAreasLoop();
    case kItemAllFiles: CompileChosen(ListKind::AllFiles); return true;
    case kItemNewFiles: CompileChosen(ListKind::NewFiles); return true;
    case kItemFreqList: CompileChosen(ListKind::FreqList); return true;
    case kItemMissing: ConfirmFailure(CompileMissingList(g_settings)); return true;
    case kItemOrphans: ConfirmFailure(CompileOrphanList(g_settings)); return true;
    case kItemUpdate: UpdateFilebase(); return !g_settings.ExitAfterUpdate;
    default: return false;
  }
}

int ItemOfHotkey(int ch) {
  for (int i = 0; i < 8; ++i)
    if (kItems[i].hotkey == ch) return i;
  return -1;
}

void DrawDefinition(const ListDefinitionRef& def, int row, bool selected) {
  GotoXY(31, row);
  SetTextAttr(selected ? 0x5B : 0x0B);
  WriteColor(std::string("  ") + def.tag + "  ");
  SetTextAttr(selected ? 0x5E : 0x0F);
  WriteColor(PadRight(FileNamePart(def.fn).substr(0, 12), ' ', 12) + "  ");
}

}  // namespace

int ChooseListDefinition(ListKind kind) {
  const std::vector<ListDefinitionRef> defs = ListDefinitions(kind, g_settings);
  if (defs.empty()) return -1;
  if (defs.size() == 1) return 0;
  DrawChooserBackground(ListKindName(kind));
  const int count = static_cast<int>(defs.size());
  int current = 0;
  for (int i = 0; i < count; ++i) DrawDefinition(defs[i], 8 + i, i == current);
  while (true) {
    plat::Flush();
    const plat::Key key = plat::ReadKey();
    const int ch = key.ch, scan = key.scan;
    int previous = current;
    if (ch == 0) {
      if (scan == kScanUp) current = current == 0 ? count - 1 : current - 1;
      else if (scan == kScanDown) current = current == count - 1 ? 0 : current + 1;
    } else if (ch == plat::kKeyEnter) {
      return current;
    } else if (ch == plat::kKeyEsc) {
      return -1;
    } else {
      char up = UpperCase(std::string(1, static_cast<char>(ch)))[0];
      for (int i = 0; i < count; ++i)
        if (defs[i].tag == up) return i;
      Beep(kBeepNormal);
    }
    if (previous != current) {
      DrawDefinition(defs[previous], 8 + previous, false);
      DrawDefinition(defs[current], 8 + current, true);
    }
  }
}

void MainMenu(int selected, bool startAtOnce) {
  bool redraw = true;
  bool stay = true;
  if (startAtOnce) stay = RunItem(selected);
  while (stay) {
    if (redraw) DrawMenu(selected);
    redraw = false;
    plat::Flush();
    const plat::Key key = plat::ReadKey();
    const int ch = key.ch, scan = key.scan;
    int previous = selected;
    int run = -1;
    if (ch == 0) {
      if (scan == kScanUp) selected = selected == 0 ? 7 : selected - 1;
      else if (scan == kScanDown) selected = selected == 7 ? 0 : selected + 1;
      else if (scan == kScanAltX) break;
      else if (scan == kScanAltJ) {
        DosShell(g_state.comspec, g_state.startDir, g_state.startDir);
        redraw = true;
      }
    } else if (ch == plat::kKeyEnter) {
      run = selected;
    } else if (ch == plat::kKeyEsc) {
      break;
    } else {
      int item = ItemOfHotkey(UpperCase(std::string(1, static_cast<char>(ch)))[0]);
      if (item >= 0) {
        selected = item;
        run = item;
      }
    }
    if (run >= 0) {
      if (run != previous) {
        DrawItem(previous, false);
        DrawItem(run, true);
      }
      if (!RunItem(run)) break;
      redraw = true;
    } else if (previous != selected && !redraw) {
      DrawItem(previous, false);
      DrawItem(selected, true);
    }
  }
  DrawExitBanner();
}
