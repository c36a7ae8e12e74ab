/*
 * Runs the main menu and the chooser for list definitions, both on the same Menu struct and key
 * loop. ReadMenu sends each key through a key table, then tries it as a hotkey, redraws a moved
 * highlight and returns an outcome. MainMenu turns that outcome into a RunItem call, a shell or
 * the end of the loop. RunItem returns false when the menu is to be left, which is how "leave the
 * program" travels up from the inner screens.
 */
#include "duv/startup/main_menu.h"

#include <functional>
#include <iterator>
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
#include "duv/ui/key_table.h"
#include "duv/ui/list_cursor.h"
#include "duv/ui/output.h"
#include "duv/ui/pictures.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

struct MenuEntry {
  char hotkey;
  const char* text;
};
// The position of a row is its MenuItem value, since the cursor is cast to MenuItem when an item
// is chosen. The rows must therefore keep the order of that enum.
constexpr MenuEntry kItems[] = {
    {'E', "Edit areas"},      {'A', "Compile AllFiles"}, {'N', "Compile NewFiles"}, {'F', "Compile FREQList"},
    {'M', "Compile Missing"}, {'O', "Compile Orphans"},  {'U', "Update filebase"},  {'X', "Exit"},
};
constexpr int kItemCount = static_cast<int>(std::size(kItems));
// Catches a row added or dropped on one side only; two rows in swapped order would still pass.
static_assert(kItemCount == static_cast<int>(MenuItem::Exit) + 1);

// A menu on the screen: a highlight that goes round with Up and Down, ENTER
// or a hotkey chooses. The main menu and the list chooser are both one.
struct Menu {
  enum class Outcome { None, Chosen, Esc, LeaveProgram, Shell };
  int count = 0;
  ListCursor cursor{0, 0, 1};
  Outcome outcome = Outcome::None;
  // This and itemOfHotkey must be set before ReadMenu runs, as calling an empty std::function
  // throws.
  std::function<void(int item, bool selected)> drawItem;
  std::function<int(char upper)> itemOfHotkey;  // -1: no item has it
  bool beepOnOtherKeys = false;
};

void RoundUp(Menu& m) { m.cursor.UpWrapping(m.count); }
void RoundDown(Menu& m) { m.cursor.DownWrapping(m.count); }
void Choose(Menu& m) { m.outcome = Menu::Outcome::Chosen; }
void Escape(Menu& m) { m.outcome = Menu::Outcome::Esc; }
void LeaveProgram(Menu& m) { m.outcome = Menu::Outcome::LeaveProgram; }
void Shell(Menu& m) { m.outcome = Menu::Outcome::Shell; }

using plat::CharKey;
using plat::ScanKey;

const KeyBinding<Menu> kMainMenuKeys[] = {
    {ScanKey(plat::kScanUp), RoundUp},
    {ScanKey(plat::kScanDown), RoundDown},
    {CharKey(plat::kKeyEnter), Choose},
    {CharKey(plat::kKeyEsc), Escape},
    {ScanKey(plat::AltScanCode('X')), LeaveProgram},
    {ScanKey(plat::AltScanCode('J')), Shell},
};

// Has no ALT-X and no ALT-J: as extended keys without a binding they are ignored in the chooser,
// without a beep.
const KeyBinding<Menu> kChooserKeys[] = {
    {ScanKey(plat::kScanUp), RoundUp},
    {ScanKey(plat::kScanDown), RoundDown},
    {CharKey(plat::kKeyEnter), Choose},
    {CharKey(plat::kKeyEsc), Escape},
};

// Reads keys until one has an outcome; a moved highlight is drawn at once.
template <size_t N>
Menu::Outcome ReadMenu(Menu& m, const KeyBinding<Menu> (&keys)[N]) {
  // MainMenu uses one Menu for all its rounds; without this reset the last outcome would end the
  // loop before a key is read.
  m.outcome = Menu::Outcome::None;
  while (m.outcome == Menu::Outcome::None) {
    plat::Flush();
    const int previous = m.cursor.current;
    const plat::Key key = plat::ReadKey();
    // Bindings come first, and an extended key without one is dropped. Other keys are upper-cased
    // before the lookup, so e and E choose the same item.
    if (!DispatchKey(keys, m, key) && !key.IsExtended()) {
      const int item = m.itemOfHotkey(static_cast<char>(plat::AsciiUpper(key.ch)));
      if (item >= 0) {
        // The highlight moves to the item before the loop ends, so the redraw below still shows
        // the choice.
        m.cursor.current = item;
        m.outcome = Menu::Outcome::Chosen;
      } else if (m.beepOnOtherKeys) {
        Beep(BeepKind::Normal);
      }
    }
    // Redraws just two items, the one left and the one reached, instead of the whole menu.
    if (previous != m.cursor.current) {
      m.drawItem(previous, false);
      m.drawItem(m.cursor.current, true);
    }
  }
  return m.outcome;
}

void DrawItem(int item, bool selected) {
  GotoXY(29, 10 + item);
  SetTextAttr(selected ? 0x5B : 0x0B);
  WriteColor(std::string("  ") + kItems[item].hotkey + "  ");
  SetTextAttr(selected ? 0x5E : 0x07);
  // The hotkey field is 2 + 1 + 2 = 5 columns wide and the text 18, which is the width of the
  // click zone; change them together.
  WriteColor(PadRight(kItems[item].text, ' ', 18));
  // A click on the item acts as its hotkey.
  plat::AddClickZone(29, 10 + item, 5 + 18, plat::CharKey(static_cast<uint8_t>(kItems[item].hotkey)));
}

void DrawMenu(int selected) {
  SetCursorShape(kCursorOff);
  DrawMenuBackground();
  for (int i = 0; i < kItemCount; ++i) DrawItem(i, i == selected);
  plat::Flush();
}

// The edit-areas road: area selection and edit-area screen until the sysop
// leaves the selection. False when the sysop left the program (ALT-X).
bool EditAreasLoop() {
  g_state.areaIndex = 0;
  while (true) {
    // The last index goes back in, so the selection is entered again with the area just edited.
    g_state.areaIndex = SelectArea(g_state.areaIndex, "to edit");
    // Any negative index ends the loop, but only kAreaLeaveProgram ends the program too; the
    // others lead back to the menu.
    if (g_state.areaIndex < 0) return g_state.areaIndex != kAreaLeaveProgram;
    if (EditArea(g_state.areaIndex) == AreaExit::LeaveProgram) return false;
  }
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
  // Negative when the kind has no definitions or the sysop left the chooser; neither counts as a
  // failure.
  if (index < 0) return;
  ConfirmFailure(CompileListDefinition(kind, index, g_settings));
}

// Runs one item; false when the menu must be left afterwards.
bool RunItem(MenuItem item) {
  switch (item) {
    case MenuItem::EditAreas: return EditAreasLoop();
    case MenuItem::AllFiles: CompileChosen(ListKind::AllFiles); return true;
    case MenuItem::NewFiles: CompileChosen(ListKind::NewFiles); return true;
    case MenuItem::FreqList: CompileChosen(ListKind::FreqList); return true;
    case MenuItem::Missing: ConfirmFailure(CompileMissingList(g_settings)); return true;
    case MenuItem::Orphans: ConfirmFailure(CompileOrphanList(g_settings)); return true;
    // The one action whose return to the menu depends on a setting.
    case MenuItem::Update: UpdateFilebase(); return !g_settings.ExitAfterUpdate;
    case MenuItem::Exit: return false;
  }
  // Reached only with a value outside the enum, and then leaves the menu.
  return false;
}

int ItemOfHotkey(char upper) {
  for (int i = 0; i < kItemCount; ++i)
    if (kItems[i].hotkey == upper) return i;
  return -1;
}

void DrawDefinition(const ListDefinitionRef& def, int row, bool selected) {
  GotoXY(31, row);
  SetTextAttr(selected ? 0x5B : 0x0B);
  WriteColor(std::string("  ") + def.tag + "  ");
  SetTextAttr(selected ? 0x5E : 0x0F);
  // Twelve characters hold a full 8.3 name such as FILENAME.EXT. With the two blanks after it that
  // makes 14 columns, and with the 5 of the tag field the 19 of the click zone.
  WriteColor(PadRight(FileNamePart(def.fn).substr(0, 12), ' ', 12) + "  ");
  plat::AddClickZone(31, row, 5 + 14, plat::CharKey(static_cast<uint8_t>(def.tag)));
}

}  // namespace

// Gives an index into ListDefinitions for the kind, or -1 when there is none or the sysop escapes.
// A single definition is taken at once, without drawing the chooser.
int ChooseListDefinition(ListKind kind) {
  const std::vector<ListDefinitionRef> defs = ListDefinitions(kind, g_settings);
  if (defs.empty()) return -1;
  if (defs.size() == 1) return 0;
  DrawChooserBackground(ListKindName(kind));
  Menu m;
  m.count = static_cast<int>(defs.size());
  // The lambdas hold defs and m by reference, which works because ReadMenu is finished before
  // either goes out of scope.
  m.drawItem = [&](int i, bool selected) { DrawDefinition(defs[i], 8 + i, selected); };
  m.itemOfHotkey = [&](char upper) {
    for (int i = 0; i < m.count; ++i)
      if (defs[i].tag == upper) return i;
    return -1;
  };
  m.beepOnOtherKeys = true;
  for (int i = 0; i < m.count; ++i) m.drawItem(i, i == 0);
  return ReadMenu(m, kChooserKeys) == Menu::Outcome::Chosen ? m.cursor.current : -1;
}

void MainMenu(MenuItem selected, bool startAtOnce) {
  Menu m;
  m.count = kItemCount;
  m.cursor.current = static_cast<int>(selected);
  m.drawItem = DrawItem;
  m.itemOfHotkey = ItemOfHotkey;
  // The item can run before the menu was ever drawn; if it returns false, the menu never appears
  // and only the exit banner follows.
  bool stay = startAtOnce ? RunItem(selected) : true;
  while (stay) {
    // Drawn afresh in each round, because the item or the shell may have covered it. The cursor is
    // kept, so the highlight stays on the last item.
    DrawMenu(m.cursor.current);
    switch (ReadMenu(m, kMainMenuKeys)) {
      case Menu::Outcome::Chosen: stay = RunItem(static_cast<MenuItem>(m.cursor.current)); break;
      case Menu::Outcome::Shell: DosShell(g_state.comspec, g_state.startDir, g_state.startDir); break;
      // ReadMenu loops until the outcome is something else, so None does not arrive here; it is
      // listed to cover the whole enum.
      case Menu::Outcome::None:
      case Menu::Outcome::Esc:
      case Menu::Outcome::LeaveProgram: stay = false; break;
    }
  }
  DrawExitBanner();
}
