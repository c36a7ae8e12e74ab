#include "duv/ui/line_input.h"

#include <algorithm>

#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr size_t kShortString = 255;

using plat::kScanDel;
using plat::kScanDown;
using plat::kScanEnd;
using plat::kScanHome;
using plat::kScanIns;
using plat::kScanLeft;
using plat::kScanPgDn;
using plat::kScanPgUp;
using plat::kScanRight;
using plat::kScanUp;
constexpr int kScanF2 = plat::kScanF1 + 1;

struct Field {
  int column, row;
  size_t width;
  uint8_t textColor, blockColor, fillColor;
  std::string text;
  size_t cursor = 0;
  size_t blockStart = 0, blockEnd = 0;  // equal: no block
  bool insert = true;

  bool HasBlock() const { return blockStart < blockEnd; }
  void DropBlock() { blockStart = blockEnd = 0; }
  std::string BlockText() const { return text.substr(blockStart, blockEnd - blockStart); }
  void DeleteBlock() {
    text.erase(blockStart, blockEnd - blockStart);
    cursor = blockStart;
    DropBlock();
  }

  // Cells are set directly, so a field that ends at column 80 of row 25
  // never scrolls the screen.
  void PutCell(size_t offset, char ch, uint8_t attr) const {
    const int col = column + static_cast<int>(offset);
    if (col < 1 || col > plat::kCols || row < 1 || row > plat::kRows) return;
    plat::Con().screen.At(col, row) = plat::Cell{static_cast<uint8_t>(ch), attr};
  }

  void Draw() const {
    for (size_t i = 0; i < text.size(); ++i) PutCell(i, text[i], textColor);
    for (size_t i = text.size(); i < width; ++i) PutCell(i, kChShade, fillColor);
    for (size_t i = blockStart; i < blockEnd; ++i) PutCell(i, text[i], blockColor);
    plat::Con().screen.GotoXY(column + static_cast<int>(cursor), row);
  }
};

bool Accepted(int mode, int ch) {
  if (mode == kInputAny) return ch >= 32;
  if (mode == kInputDigits) return ch >= '0' && ch <= '9';
  return false;
}

// One extended key; returns an exit code, or 0 to go on.
uint8_t ExtendedKey(Field& f, int scan, bool shift) {
  switch (scan) {
    case kScanLeft:
      if (!shift) {
        f.DropBlock();
        if (f.cursor > 0) --f.cursor;
      } else if (f.cursor > 0) {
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
      return 0;
    case kScanRight:
      if (!shift) {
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
      return 0;
    case kScanHome:
      if (!shift) {
        f.DropBlock();
      } else {
        if (!f.HasBlock()) f.blockEnd = f.cursor;
        f.blockStart = 0;
      }
      f.cursor = 0;
      return 0;
    case kScanEnd:
      if (!shift) {
        f.DropBlock();
      } else {
        if (!f.HasBlock()) f.blockStart = f.cursor;
        f.blockEnd = f.text.size();
      }
      f.cursor = f.text.size();
      return 0;
    case kScanIns:
      f.insert = !f.insert;
      SetCursorShape(f.insert ? kCursorUnderline : kCursorBlock);
      return 0;
    case kScanDel:
      if (f.HasBlock()) {
        f.DeleteBlock();
      } else if (f.cursor < f.text.size()) {
        f.text.erase(f.cursor, 1);
      } else if (f.text.empty()) {
        return kExitDelete;
      }
      return 0;
    case kScanUp: return kExitUp;
    case kScanDown: return kExitDown;
    case kScanPgUp: return kExitPgUp;
    case kScanPgDn: return kExitPgDn;
    case kScanF2: return kExitF2;
    default: return 0;
  }
}

// One character key; returns an exit code, or 0 to go on.
uint8_t CharacterKey(Field& f, int ch, int mode, std::string& paste) {
  switch (ch) {
    case 8:
      f.DropBlock();
      if (f.cursor > 0) {
        f.text.erase(f.cursor - 1, 1);
        --f.cursor;
      }
      return 0;
    case 13: return kExitEnter;
    case 27: return kExitEsc;
    case 9: return kExitTab;
    case 10: return kExitCtrlEnter;
    case 11: return kExitDelete;
    case 3:
      if (f.HasBlock()) paste = f.BlockText().substr(0, kShortString);
      return 0;
    case 24:
      if (f.HasBlock()) {
        paste = f.BlockText().substr(0, kShortString);
        f.DeleteBlock();
      }
      return 0;
    case 22:
      if (f.text.size() + paste.size() < f.width) f.text.insert(f.cursor, paste);
      return 0;
    case 25:
      f.text.clear();
      f.cursor = 0;
      f.DropBlock();
      return 0;
    default:
      break;
  }
  if (!Accepted(mode, ch)) return 0;
  if (f.HasBlock()) f.DeleteBlock();
  if (f.text.size() >= f.width) return 0;
  const char c = static_cast<char>(ch);
  if (f.insert || f.cursor >= f.text.size())
    f.text.insert(f.cursor, 1, c);
  else
    f.text[f.cursor] = c;
  ++f.cursor;
  return 0;
}

}  // namespace

std::string& PasteBuffer() {
  static std::string buffer;
  return buffer;
}

void LineInput(int column, int row, std::string& text, int width, uint8_t textColor,
               uint8_t blockColor, uint8_t fillColor, int mode, uint8_t& exitCode,
               std::string& pasteBuffer) {
  Field f{column, row, static_cast<size_t>(std::clamp(width, 1, 255)), textColor, blockColor, fillColor,
          text, 0, 0, 0, true};
  // A text longer than the field could not be shown or edited in it.
  if (f.text.size() > f.width) f.text.resize(f.width);
  f.cursor = f.text.size();
  f.blockStart = 0;
  f.blockEnd = f.text.size();

  const uint16_t savedShape = GetCursorShape();
  SetCursorShape(kCursorUnderline);
  uint8_t code = 0;
  while (code == 0) {
    f.Draw();
    const plat::Key key = plat::ReadKey();
    if (key.IsExtended())
      code = ExtendedKey(f, key.scan, key.Shifted());
    else
      code = CharacterKey(f, key.ch, mode, pasteBuffer);
  }
  text = f.text;
  exitCode = code;
  SetCursorShape(savedShape);
}

uint8_t LineInput(int column, int row, std::string& text, int width, int mode) {
  uint8_t code = 0;
  LineInput(column, row, text, width, kInputTextColor, kInputBlockColor, kInputFillColor, mode, code,
            PasteBuffer());
  return code;
}
