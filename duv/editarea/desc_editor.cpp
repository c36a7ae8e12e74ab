/*
 * Edits a description as one string, with CR between lines and a cursor that is an offset into it.
 * Run draws, reads a key and looks it up in kKeys, and a printable key without a binding goes to
 * Type. Type, InsertBreak and Delete share one pattern: take a snapshot, change the text, let Wrap
 * reflow from the cursor's line, then let Check put the snapshot back if the result breaks the
 * entry's limits. EditDescription draws the surroundings, joins the entry's lines into the string,
 * runs the editor on it and splits the result, replacing the entry's lines only when they differ.
 */
#include "duv/editarea/desc_editor.h"

#include <algorithm>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/edit_screen.h"
#include "duv/editarea/screen_cells.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "duv/ui/key_table.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// One character per line break, so a break counts as one towards the capacity and every line
// offset is simply the break's position plus one.
constexpr char kBreak = '\r';
constexpr size_t npos = std::string::npos;

void Bell() { plat::Con().screen.Put(7); }

// Works directly on the caller's string, so there is no cancel: ESC, CTRL-ENTER and F2 all end the
// loop with the edits kept.
class Editor {
 public:
  // A text already longer than capacity raises the limit to its own size, so it can be edited but
  // not grown.
  Editor(const TextWindow& w, std::string& text, size_t capacity, std::string_view areaPath)
      : w_(w), text_(text), capacity_(std::max(capacity, text.size())), areaPath_(areaPath) {}

  void Run();

 private:
  size_t Width() const { return static_cast<size_t>(w_.right - w_.left + 1); }
  int Height() const { return w_.bottom - w_.top + 1; }

  // The search begins at pos - 1, so a cursor standing on a break belongs to the line which that
  // break ends. Position 0 is handled first because pos - 1 would wrap around to npos and search
  // the whole string.
  size_t LineStart(size_t pos) const {
    if (pos == 0) return 0;
    const size_t p = text_.rfind(kBreak, pos - 1);
    return p == npos ? 0 : p + 1;
  }
  size_t LineEnd(size_t pos) const {
    const size_t p = text_.find(kBreak, pos);
    return p == npos ? text_.size() : p;
  }
  // Counts the breaks before pos, so the first line is 1 and a break still counts as part of the
  // line it ends.
  int LineNumber(size_t pos) const {
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<long>(pos), kBreak));
  }
  int LineCount() const { return LineNumber(text_.size()); }
  // Start of line n (1-based), npos past the last line.
  size_t LineOffset(int n) const {
    size_t p = 0;
    for (int i = 1; i < n; ++i) {
      p = text_.find(kBreak, p);
      if (p == npos) return npos;
      ++p;
    }
    return p;
  }

  // ---- Editing -------------------------------------------------------------------

  static const KeyBinding<Editor> kKeys[];

  // The character before the cursor goes and the cursor moves back with it; at a line's start that
  // character is the break, so the two lines join.
  void Backspace() {
    if (cursor_ > 0) Delete(cursor_ - 1, true);
  }
  void DeleteAtCursor() {
    if (cursor_ < text_.size()) Delete(cursor_, false);
  }
  // Repeats Up once per window row. The column is taken from the cursor at each step, so crossing
  // a short line also shortens the column for the lines after it.
  void PageUp() {
    for (int i = 0; i < Height(); ++i) Up();
  }
  void PageDown() {
    for (int i = 0; i < Height(); ++i) Down();
  }

  // Up on the first line leaves the cursor where it is.
  void Up() {
    const size_t start = LineStart(cursor_);
    if (start == 0) return;
    const size_t column = cursor_ - start;
    const size_t prev = LineStart(start - 1);
    // start - 1 is the break that ends the previous line, so the column is limited to that line's
    // length. In "abc\rdefgh" with the cursor at 8, the column is 4, the previous line has 3
    // characters, and the cursor lands at 3, on the break.
    cursor_ = prev + std::min(column, start - 1 - prev);
  }
  void Down() {
    const size_t end = LineEnd(cursor_);
    if (end == text_.size()) return;
    const size_t column = cursor_ - LineStart(cursor_);
    // The end is not the end of the text, so a break stands there and end + 1 is valid, even when
    // it equals the size because the last line is empty.
    const size_t next = end + 1;
    cursor_ = next + std::min(column, LineEnd(next) - next);
  }

  // Refused in two ways: by the bell when the text is full, and by a beep when the word being
  // typed no longer fits the width.
  void Type(char c) {
    if (text_.size() >= capacity_) {
      Bell();
      return;
    }
    const Snapshot before = Save();
    // In overwrite mode a character at the end of a line is still inserted; replacing the break
    // would join the line with the next one.
    if (insert_ || cursor_ == text_.size() || text_[cursor_] == kBreak) text_.insert(cursor_, 1, c);
    else text_[cursor_] = c;
    ++cursor_;
    // The cursor has already moved past the new character, so when a word is carried down the
    // cursor goes with it.
    if (!Wrap(true)) {
      Restore(before);
      Beep(BeepKind::Normal);
      return;
    }
    Check(before);
  }

  // ENTER passes true and the cursor goes to the start of the new line. TAB passes false and the
  // cursor stays before the break, which at the start of a line opens an empty line above the old
  // text.
  void InsertBreak(bool cursorAfter) {
    if (text_.size() >= capacity_ || LineCount() >= kMaxEntryLines) {
      Bell();
      return;
    }
    const Snapshot before = Save();
    text_.insert(cursor_, 1, kBreak);
    if (cursorAfter) ++cursor_;
    full_ = true;
    Wrap(false);
    Check(before);
  }

  // pos must be below the text's size, which both callers test first. cursorBack is for backspace,
  // where the removed character lies before the cursor.
  void Delete(size_t pos, bool cursorBack) {
    const Snapshot before = Save();
    // Looked at before the erase, while the character is still there: removing a break moves the
    // rows below, so one row is not enough to redraw.
    if (text_[pos] == kBreak) full_ = true;
    text_.erase(pos, 1);
    // Has to come before Wrap, which starts from the line the cursor is on.
    if (cursorBack) --cursor_;
    Wrap(false);
    Check(before);
  }

  // The line's text and its break go; on the last line only its text.
  void KillLine() {
    // The previous line's break stays, so no lines are merged and the text only shrinks; that is
    // why no snapshot, Wrap or Check is needed here.
    const size_t start = LineStart(cursor_);
    const size_t end = LineEnd(cursor_);
    cursor_ = start;
    text_.erase(start, end < text_.size() ? end - start + 1 : end - start);
    full_ = true;
  }

  // Word wrap of the cursor's line, carried on through the lines after it up
  // to the next empty line. Only a typed character can be refused (false):
  // a line that cannot be wrapped further down, as a long line loaded from
  // the file, is left as it stands. Every pass starts further on, so the
  // cascade always ends.
  bool Wrap(bool typed) {
    // A break replaces a space and a space replaces a break, one character for one, so the size,
    // the cursor and the offsets held here stay valid through all passes.
    const size_t width = Width();
    size_t start = LineStart(cursor_);
    bool first = true;
    size_t joinedAt = npos;
    for (;;) {
      const size_t end = LineEnd(start);
      if (end - start <= width) return true;
      size_t space = npos;
      // Starts one past the last column, since a space there leaves a line of exactly the full
      // width. With a width of 10, "hello big world" breaks at offset 9 and the next pass starts
      // at 10. A space at the line's first position is not used, as it would leave an empty line
      // and carry everything on.
      for (size_t i = start + width; i > start; --i)
        if (text_[i] == ' ') {
          space = i;
          break;
        }
      if (space == npos) {
        if (joinedAt != npos) text_[joinedAt] = kBreak;  // the carried words stay on their own line
        // Only the first pass can refuse a typed character; later passes deal with lines below
        // that were there already.
        return !(first && typed);
      }
      text_[space] = kBreak;
      full_ = true;
      joinedAt = npos;
      // Nothing is joined when the line is the last one or an empty line follows, so an empty line
      // keeps paragraphs apart.
      if (end + 1 < text_.size() && text_[end + 1] != kBreak) {
        text_[end] = ' ';  // the next line joins the carried words
        joinedAt = end;
      }
      start = space + 1;
      first = false;
    }
  }

  // A full copy of the text and cursor taken before an edit, because one edit can change breaks in
  // many lines.
  struct Snapshot {
    std::string text;
    size_t cursor;
  };
  Snapshot Save() const { return {text_, cursor_}; }
  void Restore(const Snapshot& s) {
    text_ = s.text;
    cursor_ = s.cursor;
    full_ = true;
  }

  // What the entry can hold: an edit that would give a 61st line, or a line
  // longer than a stored line (two joined lines that cannot be wrapped), is
  // taken back.
  void Check(const Snapshot& before) {
    // Runs after Wrap, since wrapping can add lines that the test in InsertBreak could not
    // foresee.
    if (LineCount() > kMaxEntryLines) {
      Restore(before);
      Bell();
      return;
    }
    size_t start = 0;
    for (;;) {
      const size_t end = LineEnd(start);
      if (end - start > kMaxLineLength) {
        Restore(before);
        Beep(BeepKind::Normal);
        return;
      }
      // Reaching the text's end without a break means this was the last line, so every line has
      // been measured.
      if (end == text_.size()) return;
      start = end + 1;
    }
  }

  void Shell() {
    try {
      DosShell(g_state.comspec, g_state.startDir, areaPath_);
    } catch (const plat::IoError&) {
      Beep(BeepKind::Error);  // the area path is gone: the text stays as it is
    }
    full_ = true;
  }

  // The cursor's line stays in the window, scrolled into it when the window
  // got shorter.
  void Resize() {
    if (!w_.resized) return;
    // w_ is the editor's own copy, so only this editor sees the new bottom row; Height and the
    // next Draw take it from here.
    w_.bottom = w_.resized();
    full_ = true;
  }

  // ---- Drawing ---------------------------------------------------------------------

  void Draw() {
    const int line = LineNumber(cursor_);
    if (line < firstLine_) {
      firstLine_ = line;
      full_ = true;
    } else if (line > firstLine_ + Height() - 1) {
      firstLine_ = line - Height() + 1;
      full_ = true;
    }
    if (full_) {
      DrawAllRows();
      full_ = false;
    } else {
      // Redrawing one row is enough only because whatever changes other rows sets full_; a new
      // edit has to keep to that.
      const size_t start = LineStart(cursor_);
      DrawRow(w_.top + line - firstLine_, start);
    }
    const size_t column = cursor_ - LineStart(cursor_) + 1;
    // Blanked first, so that a shorter position leaves no digits of a longer one behind.
    PutCells(1, plat::Rows(), "      ", g_settings.EDXYColor);
    PutCells(1, plat::Rows(), std::to_string(column) + ", " + std::to_string(line), g_settings.EDXYColor);
    plat::Con().screen.GotoXY(w_.left + static_cast<int>(column) - 1, w_.top + line - firstLine_);
  }

  // A line padded to the window's edge; a longer one (loaded from the file)
  // is shown whole. The rest of the row is blank.
  void DrawRow(int row, size_t start) {
    const std::string line = text_.substr(start, LineEnd(start) - start);
    PutCells(w_.left, row, PadRight(line, ' ', static_cast<int>(std::max(line.size(), Width()))),
             g_settings.EDDescColor);
    const int after = w_.left + static_cast<int>(std::max(line.size(), Width()));
    // Without this test a line running past the screen's edge would give a negative count, which
    // turns into a huge string length.
    if (after <= plat::kCols) PutCells(after, row, std::string(plat::kCols - after + 1, ' '), 0x07);
  }

  // Walks the text once from firstLine_, one line per row. start becomes npos after the last line;
  // the next row then gets the end marker and the rows below it are blanked.
  void DrawAllRows() {
    const Settings& g = g_settings;
    size_t start = LineOffset(firstLine_);
    bool markerDrawn = false;
    for (int row = w_.top; row <= w_.bottom; ++row) {
      if (start != npos) {
        DrawRow(row, start);
        const size_t end = LineEnd(start);
        start = end < text_.size() ? end + 1 : npos;
      } else if (!markerDrawn) {
        // The pieces fill the width exactly: at 45 columns, 39 line characters, the bracket in 40,
        // EOD in 41 to 43, then the closing bracket and one more line character. The width must be
        // at least 6, since the subtraction is unsigned.
        const std::string lines(Width() - 6, kChLine);
        PutCells(w_.left, row, lines + "[", g.EDEODLineColor);
        PutCells(w_.left + static_cast<int>(lines.size()) + 1, row, "EOD", g.EDEODColor);
        PutCells(w_.left + static_cast<int>(lines.size()) + 4, row, std::string("]") + kChLine,
                 g.EDEODLineColor);
        markerDrawn = true;
      } else {
        PutCells(w_.left, row, std::string(Width(), ' '), 0x07);
      }
    }
  }

  TextWindow w_;
  // The caller's string and the characters behind areaPath_ are not copied, so both must outlive
  // the editor.
  std::string& text_;
  size_t capacity_;
  std::string_view areaPath_;
  // Ranges from 0 to the text's size, the size itself being the place after the last character.
  size_t cursor_ = 0;
  bool insert_ = true;
  // The number, from 1, of the text line shown in the window's top row.
  int firstLine_ = 1;
  bool full_ = true;
  bool done_ = false;  // ESC, CTRL-ENTER or F2 ends the editor
};

using plat::CharKey;
using plat::CtrlKey;
using plat::ScanKey;

// As initializers of a static member these lambdas may use Editor's private members. TAB and
// CTRL-I are the same character, so the TAB row is what the status bar offers as CTRL-I. Left and
// Right step over breaks like any character and so pass from line to line.
const KeyBinding<Editor> Editor::kKeys[] = {
    {CharKey(plat::kKeyEsc), [](Editor& e) { e.done_ = true; }},
    {CharKey(plat::kKeyCtrlEnter), [](Editor& e) { e.done_ = true; }},
    {ScanKey(plat::FKey(2)), [](Editor& e) { e.done_ = true; }},
    {CharKey(plat::kKeyBackspace), [](Editor& e) { e.Backspace(); }},
    {CharKey(plat::kKeyEnter), [](Editor& e) { e.InsertBreak(true); }},
    {CharKey(plat::kKeyTab), [](Editor& e) { e.InsertBreak(false); }},
    {CharKey(CtrlKey('K')), [](Editor& e) { e.KillLine(); }},
    {CharKey(CtrlKey('Y')), [](Editor& e) { e.KillLine(); }},
    {ScanKey(plat::kScanLeft), [](Editor& e) { e.cursor_ -= e.cursor_ > 0 ? 1 : 0; }},
    {ScanKey(plat::kScanRight), [](Editor& e) { e.cursor_ += e.cursor_ < e.text_.size() ? 1 : 0; }},
    {ScanKey(plat::kScanUp), [](Editor& e) { e.Up(); }},
    {ScanKey(plat::kScanDown), [](Editor& e) { e.Down(); }},
    {ScanKey(plat::kScanPgUp), [](Editor& e) { e.PageUp(); }},
    {ScanKey(plat::kScanPgDn), [](Editor& e) { e.PageDown(); }},
    {ScanKey(plat::kScanHome), [](Editor& e) { e.cursor_ = e.LineStart(e.cursor_); }},
    {ScanKey(plat::kScanEnd), [](Editor& e) { e.cursor_ = e.LineEnd(e.cursor_); }},
    {ScanKey(plat::kScanCtrlHome), [](Editor& e) { e.cursor_ = 0; }},
    {ScanKey(plat::kScanCtrlPgUp), [](Editor& e) { e.cursor_ = 0; }},
    {ScanKey(plat::kScanCtrlEnd), [](Editor& e) { e.cursor_ = e.text_.size(); }},
    {ScanKey(plat::kScanCtrlPgDn), [](Editor& e) { e.cursor_ = e.text_.size(); }},
    {ScanKey(plat::kScanIns), [](Editor& e) { e.insert_ = !e.insert_; }},
    {ScanKey(plat::kScanDel), [](Editor& e) { e.DeleteAtCursor(); }},
    {ScanKey(plat::AltScanCode('J')), [](Editor& e) { e.Shell(); }},
    {ScanKey(plat::kScanResize), [](Editor& e) { e.Resize(); }},
};

void Editor::Run() {
  while (!done_) {
    Draw();
    SetCursorShape(insert_ ? kCursorUnderline : kCursorBlock);
    // The cursor is visible only while waiting here, and is switched off again before the key is
    // carried out and the screen redrawn.
    const plat::Key key = plat::ReadKey();
    SetCursorShape(kCursorOff);
    // Other control characters and extended keys are ignored.
    if (!DispatchKey(kKeys, *this, key) && !key.IsExtended() && key.ch >= 32) Type(static_cast<char>(key.ch));
  }
}

// Pads but never cuts: "512" at width 9 gets six blanks in front, and a longer number is returned
// whole.
std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Draws everything but the window itself: the header in row 1, the frame in row 2 and the last row
// but one, and the status bar in the last row.
void DrawEditorScreen(const FileEntry& e) {
  const Settings& g = g_settings;
  SetTextAttr(0x07);
  plat::Con().screen.ClearScreen();

  PutCells(1, 1, std::string(plat::kCols, ' '), g.EDLine1RestColor);
  PutCells(2, 1, e.IsText() ? std::string("Text") : e.FileName(), g.EDLine1FilenameColor);
  if (!e.IsText()) {
    if (e.IsMissing()) {
      PutCells(40, 1, "MISSING", g.EDLine1MissingColor);
    } else {
      const std::string digits = DateDigits(e);
      struct Piece {
        std::string text;
        uint8_t attr;
      };
      const Piece pieces[] = {
          {RightAligned(IntToStr(e.size), 9), g.EDLine1NumbersColor},
          {" bytes, ", g.EDLine1RestColor},
          {digits.substr(0, 2), g.EDLine1NumbersColor},
          {".", g.EDLine1RestColor},
          {digits.substr(2, 2), g.EDLine1NumbersColor},
          {".", g.EDLine1RestColor},
          {digits.substr(4, 2), g.EDLine1NumbersColor},
          {", ", g.EDLine1RestColor},
          {RightAligned(IntToStr(e.downloadCounter), 2), g.EDLine1NumbersColor},
          {" downloads", g.EDLine1RestColor},
      };
      // Each piece starts where the one before ended, so a size wider than 9 digits pushes the
      // rest to the right instead of being overwritten.
      int col = 40;
      for (const Piece& p : pieces) {
        PutCells(col, 1, p.text, p.attr);
        col += static_cast<int>(p.text.size());
      }
    }
  }

  // The tee marks column 46, just right of a FILES.BBS description line.
  const std::string left(kFileDescWidth, kChLine), right(34, kChLine);
  PutCells(1, 2, left + '\xC2' + right, g.EDFrameColor);
  PutCells(1, plat::Rows() - 1, left + '\xC1' + right, g.EDFrameColor);

  PutCells(1, plat::Rows(), std::string(plat::kCols, ' '), g.StatusNormalColor);
  GotoXY(21, plat::Rows());
  WriteStatusBar("^ALT-J^ Shell  ^CTRL-I^ Insert line  ^CTRL-K^ Kill line  ^ESC^ Done");
}

}  // namespace

void EditTextBuffer(const TextWindow& window, std::string& text, size_t capacity, std::string_view areaPath) {
  Editor(window, text, capacity, areaPath).Run();
}

// No lines and one empty line both give an empty text, which SplitDescription turns into one empty
// line.
std::string JoinDescription(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kBreak;
    text += lines[i];
  }
  return text;
}

// Every break ends one line and starts another, so "ab\r" gives "ab" and an empty line.
std::vector<std::string> SplitDescription(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(kBreak, start);
    lines.emplace_back(text.substr(start, end == npos ? npos : end - start));
    if (end == npos) return lines;
    start = end + 1;
  }
}

void EditDescription(FileEntry& entry, bool& changed, std::string_view areaPath) {
  DrawEditorScreen(entry);
  // Never smaller than what is loaded: opening and leaving cuts nothing.
  std::string text = JoinDescription(entry.lines);
  TextWindow window;
  window.bottom = plat::Rows() - 2;  // the list's rows
  // Holds a reference to entry, which is fine as the window does not outlive this call.
  window.resized = [&entry] {
    DrawEditorScreen(entry);
    return plat::Rows() - 2;
  };
  window.right = entry.IsText() ? kTextDescWidth : kFileDescWidth;
  SetCursorShape(kCursorUnderline);
  EditTextBuffer(window, text, std::max(kDescBufferSize, text.size()), areaPath);
  SetCursorShape(kCursorOff);

  std::vector<std::string> lines = SplitDescription(text);
  // Compares the results rather than noting keystrokes, so an edit undone by hand does not count.
  // changed is only ever set here, never cleared, since it may stand for earlier edits.
  if (lines != entry.lines) {
    entry.lines = std::move(lines);
    changed = true;
  }
}

void EditDescription(EditAreaState& s) {
  FileEntry& e = s.Current();
  // The header shows the size, the date or MISSING, so the status has to be known before the
  // screen is drawn.
  if (e.NeedsStatusCheck()) CheckFileStatus(e, s.area, s.layout);
  EditDescription(e, s.changed, s.areaPath);
}
