/*
 * Edits one line of text in place: LineInput draws the field, reads a key, applies it and repeats
 * until a key sets the exit. All that a key can change sits in one Field, which the key functions
 * reach through kFieldKeys; a key without a row there is typed if the mode accepts it. The
 * functions keep the cursor between 0 and the text's length, and a block inside the text with the
 * cursor at one of its ends. AskLine puts a label and such a field on the bottom row.
 */
#include "duv/ui/line_input.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "duv/ui/key_table.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr size_t kShortString = 255;

// LineInput fills this struct by position, so the order of the members matters. paste refers to
// the caller's buffer, which is how cut text reaches the next field.
struct Field {
  InputField look;
  size_t width;
  std::string& paste;
  std::string text;
  size_t cursor = 0;
  size_t blockStart = 0, blockEnd = 0;  // equal: no block
  bool insert = true;
  bool shift = false;  // a Shift key is down with the key being handled
  std::optional<InputExit> exit;

  bool HasBlock() const { return blockStart < blockEnd; }
  void DropBlock() { blockStart = blockEnd = 0; }
  std::string BlockText() const { return text.substr(blockStart, blockEnd - blockStart); }
  void DeleteBlock() {
    text.erase(blockStart, blockEnd - blockStart);
    // The cursor may have stood at the block's end, so it moves to the start. This has to come
    // before DropBlock, which zeroes blockStart.
    cursor = blockStart;
    DropBlock();
  }

  // Cells are set directly, so a field that ends at column 80 of row 25
  // never scrolls the screen.
  void PutCell(size_t offset, char ch, uint8_t attr) const {
    const int col = look.column + static_cast<int>(offset);
    // Cells off the screen are skipped: on 80 columns, a field 20 wide at column 70 shows its
    // first 11 cells.
    if (col < 1 || col > plat::kCols || look.row < 1 || look.row > plat::Rows()) return;
    plat::Con().screen.At(col, look.row) = plat::Cell{static_cast<uint8_t>(ch), attr};
  }

  void Draw() const {
    // The block is drawn last because it recolours cells the text has just filled. With width 5
    // and "abc", cells 0-2 hold text and 3-4 the shade.
    for (size_t i = 0; i < text.size(); ++i) PutCell(i, text[i], look.textColor);
    for (size_t i = text.size(); i < width; ++i) PutCell(i, kChShade, look.fillColor);
    for (size_t i = blockStart; i < blockEnd; ++i) PutCell(i, text[i], look.blockColor);
    plat::Con().screen.GotoXY(look.column + static_cast<int>(cursor), look.row);
  }
};

bool Accepted(InputMode mode, int ch) {
  switch (mode) {
    case InputMode::Any: return ch >= 32;
    case InputMode::Digits: return ch >= '0' && ch <= '9';
    case InputMode::None: return false;
  }
  return false;
}

void Left(Field& f) {
  if (!f.shift) {
    f.DropBlock();
    if (f.cursor > 0) --f.cursor;
  } else if (f.cursor > 0) {
    // The end on which the cursor stands moves with it, so the block grows or shrinks. From cursor
    // 4 without a block, Shift+Left twice marks 3-4, then 2-4; Shift+Right then shrinks it to 3-4.
    if (f.cursor == f.blockStart && f.HasBlock()) {
      --f.blockStart;
    } else if (f.cursor == f.blockEnd && f.HasBlock()) {
      --f.blockEnd;
    } else {
      f.blockStart = f.cursor - 1;
      f.blockEnd = f.cursor;
    }
    --f.cursor;
  }
}

void Right(Field& f) {
  if (!f.shift) {
    f.DropBlock();
    if (f.cursor < f.text.size()) ++f.cursor;
  } else if (f.cursor < f.text.size()) {
    if (f.cursor == f.blockEnd && f.HasBlock()) {
      ++f.blockEnd;
    } else if (f.cursor == f.blockStart && f.HasBlock()) {
      ++f.blockStart;
    } else {
      f.blockStart = f.cursor;
      f.blockEnd = f.cursor + 1;
    }
    ++f.cursor;
  }
}

void Home(Field& f) {
  if (!f.shift) {
    f.DropBlock();
  } else {
    // An existing block keeps its end: 3-5 becomes 0-5 even if the cursor was at 5.
    if (!f.HasBlock()) f.blockEnd = f.cursor;
    f.blockStart = 0;
  }
  f.cursor = 0;
}

void End(Field& f) {
  if (!f.shift) {
    f.DropBlock();
  } else {
    if (!f.HasBlock()) f.blockStart = f.cursor;
    f.blockEnd = f.text.size();
  }
  f.cursor = f.text.size();
}

void ToggleInsert(Field& f) {
  f.insert = !f.insert;
  SetCursorShape(f.insert ? kCursorUnderline : kCursorBlock);
}

void Delete(Field& f) {
  // At the end of a text that is not empty, none of the three cases applies and the key does
  // nothing.
  if (f.HasBlock()) f.DeleteBlock();
  else if (f.cursor < f.text.size()) f.text.erase(f.cursor, 1);
  else if (f.text.empty()) f.exit = InputExit::Delete;
}

void Backspace(Field& f) {
  // Only the marking goes, not the marked text: with all of "abc" marked and the cursor at its
  // end, Backspace leaves "ab", while Delete empties the field.
  f.DropBlock();
  if (f.cursor == 0) return;
  f.text.erase(f.cursor - 1, 1);
  --f.cursor;
}

void Copy(Field& f) {
  // Without a block the buffer keeps its earlier contents.
  if (f.HasBlock()) f.paste = f.BlockText().substr(0, kShortString);
}

void Cut(Field& f) {
  if (!f.HasBlock()) return;
  f.paste = f.BlockText().substr(0, kShortString);
  f.DeleteBlock();
}

void Paste(Field& f) {
  // The buffer goes in whole or not at all, and the cursor stays in front of the inserted text.
  if (f.text.size() + f.paste.size() < f.width) f.text.insert(f.cursor, f.paste);
}

void Clear(Field& f) {
  f.text.clear();
  f.cursor = 0;
  f.DropBlock();
}

// The exit is a template argument so that each instance has the plain signature the key table
// stores.
template <InputExit E>
void Leave(Field& f) {
  f.exit = E;
}

void Type(Field& f, char c) {
  // Comes before the length check, so a full field that is wholly marked can be typed over.
  if (f.HasBlock()) f.DeleteBlock();
  if (f.text.size() >= f.width) return;
  // At the end of the text there is no character to overwrite, so overwrite mode inserts there
  // too.
  if (f.insert || f.cursor >= f.text.size()) f.text.insert(f.cursor, 1, c);
  else f.text[f.cursor] = c;
  ++f.cursor;
}

using plat::CharKey;
using plat::CtrlKey;
using plat::ScanKey;

const KeyBinding<Field> kFieldKeys[] = {
    {ScanKey(plat::kScanLeft), Left},
    {ScanKey(plat::kScanRight), Right},
    {ScanKey(plat::kScanHome), Home},
    {ScanKey(plat::kScanEnd), End},
    {ScanKey(plat::kScanIns), ToggleInsert},
    {ScanKey(plat::kScanDel), Delete},
    {ScanKey(plat::kScanUp), Leave<InputExit::Up>},
    {ScanKey(plat::kScanDown), Leave<InputExit::Down>},
    {ScanKey(plat::kScanPgUp), Leave<InputExit::PgUp>},
    {ScanKey(plat::kScanPgDn), Leave<InputExit::PgDn>},
    {ScanKey(plat::FKey(2)), Leave<InputExit::F2>},
    {CharKey(plat::kKeyBackspace), Backspace},
    {CharKey(plat::kKeyEnter), Leave<InputExit::Enter>},
    {CharKey(plat::kKeyEsc), Leave<InputExit::Esc>},
    {CharKey(plat::kKeyTab), Leave<InputExit::Tab>},
    {CharKey(plat::kKeyCtrlEnter), Leave<InputExit::CtrlEnter>},
    {CharKey(CtrlKey('K')), Leave<InputExit::Delete>},
    {CharKey(CtrlKey('C')), Copy},
    {CharKey(CtrlKey('X')), Cut},
    {CharKey(CtrlKey('V')), Paste},
    {CharKey(CtrlKey('Y')), Clear},
};

}  // namespace

std::string& PasteBuffer() {
  static std::string buffer;
  return buffer;
}

InputResult LineInput(const InputField& field, std::string_view text, std::string& pasteBuffer) {
  const size_t width = static_cast<size_t>(std::clamp(field.width, 1, 255));
  // A text longer than the field could not be shown or edited in it.
  std::string start(text.substr(0, width));
  // Read before start is moved into the Field.
  const size_t end = start.size();
  // The initial text starts as one block with the cursor at its end: the first typed character
  // replaces it, while an arrow key without Shift keeps it and drops the marking.
  Field f{field, width, pasteBuffer, std::move(start), end, 0, end, true, false, std::nullopt};

  const uint16_t savedShape = GetCursorShape();
  SetCursorShape(kCursorUnderline);
  while (!f.exit) {
    f.Draw();
    const plat::Key key = plat::ReadKey();
    // Set before the dispatch, because Left, Right, Home and End read it.
    f.shift = key.Shifted();
    // Letters are typed as they come: the table holds no letter keys.
    if (!DispatchKey(kFieldKeys, f, key) && !key.IsExtended() && Accepted(field.mode, key.ch))
      Type(f, static_cast<char>(key.ch));
  }
  SetCursorShape(savedShape);
  return {std::move(f.text), *f.exit};
}

InputResult LineInput(const InputField& field, std::string_view text) {
  return LineInput(field, text, PasteBuffer());
}

std::optional<std::string> AskLine(std::string_view label, int column, std::string_view initial, int width,
                                   InputMode mode) {
  ClearMessageLine();
  WriteColor(label);
  InputResult r = LineInput({column, plat::Rows(), width, mode}, initial);
  // Only ESC gives nullopt. Enter on an empty field returns an empty string, and keys such as Up
  // or Tab count as an answer too.
  if (r.Cancelled()) return std::nullopt;
  return std::move(r.text);
}
