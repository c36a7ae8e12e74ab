#include "duv/editarea/help.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/edit_screen.h"
#include "duv/editarea/key_map.h"
#include "duv/ui/key_table.h"
#include "duv/ui/list_cursor.h"
#include "duv/ui/output.h"
#include "duv/ui/pictures.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr int kHelpSections = 5;
constexpr int kFirstHelpRow = 8;
constexpr int kBarColumn = 21;  // right of the logo, when the picture has no bar

// A true after the text leaves a blank row below the line. These 15 lines and one gap fill the 16
// rows exactly, so a further line would push the last one off the page.
const std::vector<HelpLine> kPage1 = {
    {"@X0F    ENTER  @X07View file and edit description"},
    {"@X0F        V  @X07View file"},
    {"@X0F    TAB@X07/@X0FE  @X07Edit description"},
    {"@X0F        T  @X07Touch timestamp (change file date)"},
    {"@X0F        D  @X07Edit download counter"},
    {"@X0F        R  @X07Rename file"},
    {"@X0F        U  @X07Uploader name (reward/punish uploader)", true},
    {"@X0F      Del  @X07Delete entry (FILES.BBS entry only, not the file itself)"},
    {"@X0F      Ins  @X07Insert text"},
    {"@X0F        M  @X07Move tagged entries in area (insert on current position)"},
    {"@X0F        H  @X07Hurl entry and file (to another area or path)"},
    {"@X0F        W  @X07HurlWizard"},
    {"@X0F        C  @X07Copy entry and file (to another area or path)"},
    {"@X0F        K  @X07Kill entry and file (FILES.BBS entry AND file will be deleted)"},
    {"@X0F        A  @X07Adopt new files (files not yet listed in FILES.BBS)"},
};

// Also full: 12 lines and four gaps.
const std::vector<HelpLine> kPage2 = {
    {"@X0F        !  @X07Rescan area (will re-read size and date info)"},
    {"@X0F        O  @X07Sort entries"},
    {"@X0F    ALT-W  @X07Sort range of entries (DefaultSort)", true},
    {"@X0F        P  @X07ProBoard file list (simulates listing the area in ProBoard)", true},
    {"@X0F        L  @X07Locate filename (search on wildcard)"},
    {"@X0F        F  @X07Find text (search in filenames and descriptions)", true},
    {"@X0F   CTRL-X  @X07Cut description"},
    {"@X0F   CTRL-C  @X07Copy description"},
    {"@X0F   CTRL-V  @X07Paste description", true},
    {"@X0F   CTRL-G  @X07Get DIZ/image info"},
    {"@X0F   CTRL-P  @X07Put DIZ into archive"},
    {"@X0F   CTRL-F  @X07Format description (to DIZ format, max 45 chars per line)"},
};

// Also full: 13 lines and three gaps.
const std::vector<HelpLine> kPage3 = {
    {"@X0F    Space  @X07Tag entry"},
    {"@X0F        *  @X07Invert all tags"},
    {"@X0F   CTRL-A  @X07Tag all"},
    {"@X0FF5@X07/@X0FCTRL-U  @X07Untag all"},
    {"@X0F        S  @X07Select certain entries (missing, on date, text, ...)"},
    {"@X0F        I  @X07Info on tagged entries", true},
    {"@X0F    ALT-F  @X07Free space report"},
    {"@X0F    ALT-T  @X07Change FILES.BBS type", true},
    {"@X0F    ALT-J  @X07OS shell", true},
    {"@X0FF2@X07/@X0FCTRL-S  @X07Save FILES.BBS"},
    {"@X0F    ALT-X  @X07Quick save and exit DUV"},
    {"@X0F    ALT-S  @X07Quick save and change area"},
    {"@X0F      ESC  @X07Exit area"},
};

// Takes 13 rows, 11 lines and two gaps, so three rows are still free here.
const std::vector<HelpLine> kPage4 = {
    {"@X0F   CTRL-H  @X07Create HTML listing", true},
    {"@X0F     Left  @X07Previous status bar"},
    {"@X0F    Right  @X07Next status bar", true},
    {"@X0F       Up  @X07Up"},
    {"@X0F     Down  @X07Down"},
    {"@X0F     PgUp  @X07Page up"},
    {"@X0F     PgDn  @X07Page down"},
    {"@X0F     Home  @X07First line of screen"},
    {"@X0F      End  @X07Last line of screen"},
    {"@X0FCTRL-Home  @X07First line of area"},
    {"@X0F CTRL-End  @X07Last line of area"},
};

void DrawHelpFrame() {
  SetTextAttr(0x07);
  plat::Con().screen.ClearScreen();
  // The title block: rows 1 to 6 of the menu background (the logo and its
  // rules); its light grey product bar on row 5 carries the title here.
  const plat::ScreenImage& title = MenuBackground();
  plat::Screen& scr = plat::Con().screen;
  for (int i = 0; i < 6 * plat::kCols; ++i) scr.cells[i] = title[i];
  int barColumn = kBarColumn;
  for (int col = 1; col <= plat::kCols; ++col) {
    if (scr.At(col, 5).attr == 0x70) {
      barColumn = col;
      break;
    }
  }
  WriteAt(barColumn, 5, "@X70" + PadRight("  Edit area help", ' ', plat::kCols - barColumn + 1));
  WriteAt(1, 7, "@X07" + std::string(80, kChLine));
  WriteAt(1, plat::Rows() - 1, "@X08" + std::string(80, kChLine));
  GotoXY(1, plat::Rows());
  WriteStatusBar(" ^PageUp^ Previous page  ^PageDn^ Next page                                ^ESC^ Exit");
}

// The key names of a help line (its white text, "/" between two names) take
// clicks as their keys.
void AddKeyZones(std::string_view text, int row) {
  int col = 1;
  uint8_t attr = 0x07;
  std::string name;
  int nameCol = 0;
  auto endName = [&] {
    plat::Key key;
    if (!name.empty() && plat::KeyOfHotkeyName(name, key))
      plat::AddClickZone(nameCol, row, static_cast<int>(name.size()), key);
    name.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 3 < text.size() && text[i + 1] == 'X') {
      endName();
      attr = static_cast<uint8_t>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
      continue;
    }
    if (attr == 0x0F && text[i] != ' ') {
      if (name.empty()) nameCol = col;
      name.push_back(text[i]);
    } else {
      endName();
    }
    ++col;
  }
  endName();
}

// The help rows of the screen as tall as it is now: row 8 to the row above
// the lower frame.
int HelpRows() { return plat::Rows() - 2 - kFirstHelpRow + 1; }

void DrawHelpPage(const std::vector<HelpLine>& lines, int page, int pages) {
  WriteAt(77, 5, "@X79" + IntToStr(page) + "@X71/@X79" + IntToStr(pages));
  SetTextAttr(0x07);
  const int lastRow = plat::Rows() - 2;
  for (int row = kFirstHelpRow; row <= lastRow; ++row) {
    GotoXY(1, row);
    plat::Con().screen.ClearToEol();
  }
  int row = kFirstHelpRow;
  for (const HelpLine& line : lines) {
    if (row > lastRow) break;
    WriteAt(1, row, line.text);
    AddKeyZones(line.text, row);
    row += line.gapAfter ? 2 : 1;
  }
}

// The rows a run of help lines takes, without a gap after its last line.
int RowsOf(const std::vector<HelpLine>& lines) {
  int rows = 0;
  for (const HelpLine& line : lines) rows += line.gapAfter ? 2 : 1;
  return lines.empty() || !lines.back().gapAfter ? rows : rows - 1;
}

}  // namespace

// A page number outside 1 to 5 gives an empty list, which draws as a blank page.
std::vector<HelpLine> HelpPageLines(int page) {
  switch (page) {
    case 1: return kPage1;
    case 2: return kPage2;
    case 3: return kPage3;
    case 4: return kPage4;
    case 5: {
      std::vector<HelpLine> lines;
      // Padding to 9 characters lines up the help texts: " CTRL-F1" has 8 and " CTRL-F10" has 9.
      for (int n = 1; n <= 10; ++n)
        lines.push_back({"@X0F" + PadRight(" CTRL-F" + IntToStr(n), ' ', 9) + "  @X07" +
                         GetCtrlFKey(g_settings, n).Help});
      return lines;
    }
    default: return {};
  }
}

std::vector<std::vector<HelpLine>> HelpPages(int rows) {
  std::vector<std::vector<HelpLine>> pages;
  for (int section = 1; section <= kHelpSections; ++section) {
    std::vector<HelpLine> lines = HelpPageLines(section);
    // A section joins the page before, an empty row between them, when it
    // fits in the rows left there; one taller than a page goes on over
    // pages of its own.
    if (!pages.empty() && RowsOf(pages.back()) + 1 + RowsOf(lines) <= rows) {
      pages.back().back().gapAfter = true;
      pages.back().insert(pages.back().end(), lines.begin(), lines.end());
      continue;
    }
    std::vector<HelpLine> page;
    for (HelpLine& line : lines) {
      page.push_back(std::move(line));
      if (RowsOf(page) > rows) {
        HelpLine carried = std::move(page.back());
        page.pop_back();
        pages.push_back(std::move(page));
        page = {std::move(carried)};
      }
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

namespace {

// The help pages turn round: a page is one item of the cursor.
struct HelpScreen {
  std::vector<std::vector<HelpLine>> pages = HelpPages(HelpRows());
  ListCursor page{0, 0, 1};
  bool done = false;
  std::optional<plat::Key> clicked;  // a key of a page that was clicked
};

int PageCount(const HelpScreen& h) { return static_cast<int>(h.pages.size()); }
void PreviousPage(HelpScreen& h) { h.page.UpWrapping(PageCount(h)); }
void NextPage(HelpScreen& h) { h.page.DownWrapping(PageCount(h)); }
void CloseHelp(HelpScreen& h) { h.done = true; }
// The pages again for the new height, on the page that holds the first line
// shown before.
void ResizeHelp(HelpScreen& h) {
  const std::string first = h.pages[h.page.current].front().text;
  h.pages = HelpPages(HelpRows());
  h.page.current = 0;
  for (size_t i = 0; i < h.pages.size(); ++i)
    for (const HelpLine& line : h.pages[i])
      if (line.text == first) h.page.current = static_cast<int>(i);
  DrawHelpFrame();
}

using plat::CharKey;
using plat::ScanKey;

const KeyBinding<HelpScreen> kHelpKeys[] = {
    {ScanKey(plat::kScanPgUp), PreviousPage}, {ScanKey(plat::kScanLeft), PreviousPage},
    {ScanKey(plat::kScanPgDn), NextPage},     {ScanKey(plat::kScanRight), NextPage},
    {CharKey(plat::kKeyEnter), CloseHelp},    {CharKey(plat::kKeyEsc), CloseHelp},
    {ScanKey(plat::kScanResize), ResizeHelp},
};

}  // namespace

std::optional<plat::Key> ShowEditAreaHelp() {
  DrawHelpFrame();
  HelpScreen h;
  while (!h.done) {
    DrawHelpPage(h.pages[h.page.current], h.page.current + 1, PageCount(h));
    const plat::Key key = plat::ReadKey();
    if (!DispatchKey(kHelpKeys, h, key) && key.mouse != plat::MouseAction::None && !key.IsMouse()) {
      h.clicked = key;
      h.done = true;
    }
  }
  return h.clicked;
}

void ShowHelp(EditAreaState& s) {
  const std::optional<plat::Key> key = ShowEditAreaHelp();
  if (!key) return;
  // A key clicked in the help acts on the area, shown again first.
  s.redrawAll = true;
  RedrawEditScreen(s);
  HandleEditKey(s, *key);
}
