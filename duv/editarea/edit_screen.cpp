/*
 * Paints the edit-area screen: the entry list on the left, the description panel on the right, a
 * header and a status bar. RedrawEditScreen is the entry point of the loop; it turns the redraw
 * flags in EditAreaState into the least drawing needed, from the whole screen down to the header,
 * and clears them. drawnCurrent remembers which row was last highlighted, so that a cursor move
 * can repaint just two rows. File status is looked up only when an entry comes into view.
 */
#include "duv/editarea/edit_screen.h"

#include <algorithm>
#include <string_view>

#include "common/settings.h"
#include "common/textutil.h"
#include "common/version.h"
#include "duv/editarea/desc_panel.h"
#include "duv/filesbbs/entries.h"
#include "duv/editarea/screen_cells.h"
#include "duv/ui/list_cursor.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/sysinfo.h"

namespace {

constexpr int kPanelColumn = 35;  // the frame column between list and panel
constexpr int kRowWidth = 34;     // columns 1 to 34 of an entry row

// Columns 17 to 34: the missing or text marker, or size and date.
void DrawEntryDetails(const FileEntry& e, int row) {
  const Settings& g = g_settings;
  if (e.flags & kEntryMissing) {
    PutCells(17, row, " MISSING          ", g.EAMissingColor);
    return;
  }
  if (e.flags & kEntryText) {
    PutCells(17, row, "    Text          ", g.EATextColor);
    return;
  }
  // Size right-aligned in 8 and a blank, the date, a blank: 18 columns. A
  // wider size eats the blank, and nothing passes column 34.
  struct Piece {
    std::string text;
    uint8_t attr;
  };
  std::string size = IntToStr(e.size);
  // "1234" becomes four blanks, the digits and a closing blank, 9 columns; a size of 9 digits
  // fills them without the blank.
  if (size.size() < 8) size.insert(0, 8 - size.size(), ' ');
  if (size.size() == 8) size += ' ';
  const std::string digits = DateDigits(e);
  const std::string sep(1, g.EADateSeparatorChar);
  const Piece pieces[] = {{size, g.EASizeColor},         {digits.substr(0, 2), g.EADateDigitsColor},
                          {sep, g.EADateSeparatorColor}, {digits.substr(2, 2), g.EADateDigitsColor},
                          {sep, g.EADateSeparatorColor}, {digits.substr(4, 2), g.EADateDigitsColor},
                          {" ", g.EASizeColor}};
  int col = 17;
  for (const Piece& p : pieces) {
    // The columns left up to 34. With a 10-digit size the date ends in column 34, the room is then
    // 0 and the last blank is dropped.
    const int room = kRowWidth + 1 - col;
    if (room <= 0) break;
    PutCells(col, row, std::string_view(p.text).substr(0, room), p.attr);
    col += static_cast<int>(p.text.size());
  }
}

bool InMarkedRange(const EditAreaState& s, int index) {
  // With the cursor still on the starting entry there is no range yet, and that row is drawn as
  // the highlighted one anyway.
  if (!s.marking || s.cursor.current == s.markStart) return false;
  // The cursor may be above or below the start, and both ends belong to the range: a start of 7
  // and a cursor at 4 cover 4 to 7.
  int lo = std::min(s.markStart, s.cursor.current), hi = std::max(s.markStart, s.cursor.current);
  return index >= lo && index <= hi;
}

void DrawEntryRow(EditAreaState& s, int index) {
  const Settings& g = g_settings;
  // The index must lie on the shown page, or the row falls outside the list.
  int row = kFirstListRow + index - s.cursor.top;
  FileEntry& e = s.list[index];
  if (e.NeedsStatusCheck()) CheckFileStatus(e, s.area, s.layout);

  bool tagged = e.flags & kEntryTagged;
  bool high = index == s.cursor.current;
  uint8_t flagAttr, restAttr;
  // The highlight wins over the marked range, and the range over the tag colours.
  if (high) {
    flagAttr = tagged ? g.EAHighTagFlagColor : g.EAHighFilenameColor;
    // Rows of a marked range use the highlighted tag colour, so during marking the current row
    // keeps the plain highlight and stays apart from them.
    restAttr = tagged && !s.marking ? g.EAHighTaggedFilenameColor : g.EAHighFilenameColor;
  } else if (InMarkedRange(s, index)) {
    flagAttr = restAttr = g.EAHighTaggedFilenameColor;
  } else {
    flagAttr = tagged ? g.EATagFlagColor : g.EAFilenameColor;
    restAttr = tagged ? g.EATaggedFilenameColor : g.EAFilenameColor;
  }
  PutCells(1, row, std::string(1, tagged ? g.EATagFlag : ' '), flagAttr);
  // Fills columns 2 to 16: a blank, 8 for the name, a blank, 3 for the extension and two blanks.
  // The details start at 17.
  PutCells(2, row, Concat({" ", PadRight(e.name, ' ', 8), " ", PadRight(e.extension, ' ', 3), "  "}),
           restAttr);
  DrawEntryDetails(e, row);
}

// Also blanks the panel side, so nothing of a list that has just become empty stays on the screen.
void DrawEmptyList(int pageRows) {
  const Settings& g = g_settings;
  PutCells(1, kFirstListRow, PadRight(" Empty FILES.BBS", ' ', kRowWidth), g.EAEmptyColor);
  for (int row = kFirstListRow + 1; row < kFirstListRow + pageRows; ++row)
    PutCells(1, row, std::string(kRowWidth, ' '), g.EAFilenameColor);
  for (int row = kFirstListRow; row < kFirstListRow + pageRows; ++row)
    PutCells(kPanelColumn + 1, row, std::string(45, ' '), g.EADescColor);
  PutCells(kPanelColumn + 1, kFirstListRow + pageRows, std::string(45, kChLine), g.EAFrameColor);
}

void DrawCurrentPanel(const EditAreaState& s) {
  // With no entries the current index refers to nothing, so the list must not be accessed.
  if (s.Count() == 0) return;
  DrawDescriptionPanel(s.list[s.cursor.current]);
}

}  // namespace

std::string DateDigits(const FileEntry& e) {
  // A DateFormat above 2 shows the day first.
  const DateOrder order = DateOrderOfSetting(g_settings.DateFormat).value_or(DateOrder::DayMonthYear);
  // Asks for no separator: the callers cut the result into pairs at 0, 2 and 4 and put their own
  // colours and separators between them.
  return JoinDate(e.day, e.month, e.year, order, 0);
}

// Bars 1 to 8 mark keys with carets for WriteStatusBar, while the default one carries @X colour
// codes and must go through WriteColor. DrawEditStatusBar makes that choice.
std::string StatusBarText(int bar) {
  switch (bar) {
    case 1:
      return " ^F1^/^?^ Help  ^F2^/^CTRL-S^ Save  ^ALT-S^ Save & exit  ^ALT-X^ Save & quit DUV  ^ESC^ Exit";
    case 2:
      return " ^ENTER^ View & edit  ^V^ View  ^E^ Edit  ^D^ DL count  ^R^ Rename  ^T^ Touch  ^U^ Uploader";
    case 3:
      return " ^Del^ Delete  ^Ins^ Ins text  ^M^ Move  ^H^ Hurl  ^W^ HurlWiz  ^C^ Copy  ^K^ Kill  ^A^ Adopt";
    case 4: return " ^Space^ Tag  ^*^ Invert tags  ^CTRL-A^ Tag all  ^F5^/^CTRL-U^ Untag all  ^S^ Select";
    case 5:
      return " ^O^ Sort  ^ALT-W^ Sort range  ^L^ Locate  ^F^ Find  ^P^ ProBoard list  ^ALT-F^ Free space";
    case 6:
      return " ^CTRL-X^ Cut  ^CTRL-C^ Copy  ^CTRL-V^ Paste  ^CTRL-G^ Get DIZ/Img info  ^CTRL-P^ Put DIZ";
    case 7:
      return " ^!^ Rescan  ^I^ Tagged info  ^CTRL-F^ Format desc  ^ALT-T^ FILES.BBS type  ^ALT-J^ Shell";
    case 8: return " ^CTRL-H^ HTML  ^Left^ Prev status  ^Right^ Next status";
    default: {
      std::string version;
      // Gives the dots another colour than the digits: "1.2" becomes "1@X07.@X0F2".
      for (char c : std::string_view(kDuvVersion))
        version += c == '.' ? std::string("@X07.@X0F") : std::string(1, c);
      return " @X0FDUV " + version + "   @X08-   @X07Memory available : @X0F" +
             std::to_string(plat::AvailableMemory());
    }
  }
}

void DrawEditFrame(int pageRows) {
  const uint8_t attr = g_settings.EAFrameColor;
  std::string top(80, kChLine), bottom(80, kChLine);
  // String positions count from 0 and screen columns from 1, hence the - 1 that puts the tee in
  // column 35.
  top[kPanelColumn - 1] = '\xC2';
  bottom[kPanelColumn - 1] = '\xC1';
  PutCells(1, 2, top, attr);
  PutCells(1, kFirstListRow + pageRows, bottom, attr);
  for (int row = kFirstListRow; row < kFirstListRow + pageRows; ++row)
    PutCells(kPanelColumn, row, "\xB3", attr);
}

void DrawEditHeader(const EditAreaState& s) {
  const Settings& g = g_settings;
  std::string name = AreaAt(s.areaIndex).name;
  std::string left = IntToStr(s.area.recordNumber) + " : " + CutString(name, 49);
  PutCells(1, 1, " Area " + PadRight(left, ' ', 52), g.EAAreaNameColor);
  if (s.Count() == 0) {
    // These 20 blanks cover the same columns, 59 to 78, that the counter below fills with 7, 4, 4,
    // 4 and 1.
    PutCells(59, 1, std::string(20, ' '), g.EAEntryCountTextColor);
  } else {
    std::string cur = IntToStr(s.cursor.current + 1);
    if (cur.size() < 4) cur = std::string(4 - cur.size(), ' ') + cur;
    PutCells(59, 1, " Entry ", g.EAEntryCountTextColor);
    PutCells(66, 1, cur, g.EAEntryCountNumbersColor);
    PutCells(70, 1, " of ", g.EAEntryCountTextColor);
    PutCells(74, 1, PadRight(IntToStr(s.Count()), ' ', 4), g.EAEntryCountNumbersColor);
    PutCells(78, 1, " ", g.EAEntryCountTextColor);
  }
  bool tagged = s.list.taggedCount > 0;
  PutCells(79, 1, tagged ? "T" : " ", tagged ? g.EATaggedIndicatorOnColor : g.EATaggedIndicatorOffColor);
  PutCells(80, 1, s.changed ? "\x0F" : " ",
           s.changed ? g.EAChangedIndicatorOnColor : g.EAChangedIndicatorOffColor);
}

void DrawEditStatusBar(const EditAreaState& s) {
  SetTextAttr(g_settings.StatusNormalColor);
  GotoXY(1, plat::Rows());
  plat::Con().screen.ClearToEol();
  // Marking takes the place of whichever bar is selected, because ENTER and ESC have another
  // meaning then.
  if (s.marking) {
    WriteColor("@X0FM@X07arking sort range...  Hit " + KeyCap("ENTER", "@X07 to end the range, ") + "or " +
               KeyCap("ESC", "@X07 to abort."));
  } else if (s.statusBar == 0) {
    SetTextAttr(0x0F);
    WriteColor(StatusBarText(0));
  } else {
    WriteStatusBar(StatusBarText(s.statusBar));
  }
}

// The entries of the page not checked yet, against the area's directory
// opened once: one status call per newly shown entry, not a path walk each.
void CheckPageEntries(EditAreaState& s) {
  const int last = std::min(s.Count(), s.cursor.top + s.cursor.pageSize);
  plat::DirHandle dir;
  bool tried = false;  // a missing directory leaves the handle closed: all missing
  for (int i = std::max(s.cursor.top, 0); i < last; ++i) {
    FileEntry& e = s.list[i];
    if (!e.NeedsStatusCheck()) continue;
    // The directory is opened at the first entry that needs it, so redrawing a page already
    // checked does not touch the disk here.
    if (!tried) {
      tried = true;
      OpenAreaDirectory(dir, s.area.filePath);
    }
    CheckFileStatus(e, dir, s.layout);
  }
}

void DrawEditPage(EditAreaState& s) {
  if (s.Count() == 0) {
    DrawEmptyList(s.cursor.pageSize);
  } else {
    // Done before the rows, or DrawEntryRow would check each new entry by itself.
    CheckPageEntries(s);
    for (int i = 0; i < s.cursor.pageSize; ++i) {
      int index = s.cursor.top + i;
      if (index < s.Count()) DrawEntryRow(s, index);
      else PutCells(1, kFirstListRow + i, std::string(kRowWidth, ' '), g_settings.EAFilenameColor);
    }
    DrawCurrentPanel(s);
  }
  // Tells the next DrawEditHighlight which row to return to its normal colours.
  s.drawnCurrent = s.cursor.current;
  DrawEditHeader(s);
}

// Repaints the old and the new current row, the panel and the header. The other rows are left
// alone, so a change of cursor.top needs DrawEditPage instead.
void DrawEditHighlight(EditAreaState& s) {
  if (s.Count() == 0) {
    DrawEditHeader(s);
    return;
  }
  // The old row may have gone through a deletion or a scroll; drawing it then would read past the
  // list or paint outside the page.
  if (s.drawnCurrent < s.Count() && s.cursor.OnPage(s.drawnCurrent) && s.drawnCurrent != s.cursor.current)
    DrawEntryRow(s, s.drawnCurrent);
  DrawEntryRow(s, s.cursor.current);
  DrawCurrentPanel(s);
  s.drawnCurrent = s.cursor.current;
  DrawEditHeader(s);
}

void RedrawEditScreen(EditAreaState& s) {
  // A screen opened from here (help, editor) may have taken a resize.
  if (s.cursor.pageSize != ListRows()) {
    s.cursor.SetPageSize(ListRows());
    s.redrawAll = true;
  }
  if (s.redrawAll) {
    SetTextAttr(0x07);
    plat::Con().screen.ClearScreen();
    DrawEditFrame(s.cursor.pageSize);
    // Clearing the screen wiped every part, so each one is due again.
    s.redrawHeader = s.redrawStatus = s.redrawPage = true;
  }
  if (s.redrawPage) {
    DrawEditPage(s);
    // The page has drawn the highlight and the header as well, so their flags are dropped to avoid
    // painting them twice.
    s.redrawHeader = s.redrawHighlight = false;
  }
  if (s.redrawHighlight) {
    DrawEditHighlight(s);
    s.redrawHeader = false;
  }
  if (s.redrawHeader) DrawEditHeader(s);
  // An error waits for ENTER (which would otherwise view the file), then the
  // status bar comes back.
  if (!s.pendingError.empty()) {
    // Comes after the page, so that the message is shown over the current state of the list. It is
    // cleared afterwards, so each error appears once.
    ShowErrorAndWait(s.pendingError);
    s.pendingError.clear();
    s.redrawStatus = true;
  }
  if (s.redrawStatus) DrawEditStatusBar(s);
  s.redrawAll = s.redrawHeader = s.redrawPage = s.redrawHighlight = s.redrawStatus = false;
}
