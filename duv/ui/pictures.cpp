#include "duv/ui/pictures.h"

#include <string>

#include "duv/ui/output.h"

namespace {

// The logo: "DUV" in block letters inside a frame, 17 columns by 6 rows. Each
// row is code page 437 text; the frame is drawn dark grey, the letters light
// grey.
constexpr int kLogoWidth = 17;
// The rows must stay equally long, or the right frame edge breaks. A digit or a letter from A to F
// placed directly after an escape would be read as part of it.
const char* const kLogoRows[6] = {
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3\xDB\xDB\xDB\xDC \xDB  \xDB \xDB   \xDB\xB3",
    "\xB3\xDB  \xDB \xDB  \xDB \xDB   \xDB\xB3",
    "\xB3\xDB  \xDB \xDB  \xDB \xDF\xDC \xDC\xDF\xB3",
    "\xB3\xDB\xDB\xDB\xDF \xDF\xDC\xDC\xDF  \xDF\xDB\xDF \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};

// Decides the logo's colours: everything not listed here, the block characters and blanks, counts
// as lettering.
bool IsFrameChar(unsigned char c) {
  return c == 0xDA || c == 0xC4 || c == 0xBF || c == 0xB3 || c == 0xC0 || c == 0xD9;
}

// Columns and rows count from 1 and the image is stored row by row: column 20 of row 5 is cell 4 *
// 80 + 19 = 339. Positions off the screen are dropped, so the shapes built on this need no
// clipping of their own.
void Put(plat::ScreenImage& img, int col, int row, unsigned char ch, uint8_t attr) {
  if (col < 1 || col > plat::kCols || row < 1 || row > plat::kRows) return;
  img[(row - 1) * plat::kCols + (col - 1)] = plat::Cell{ch, attr};
}

// Colour codes are not read here, and text running past the last column is lost instead of
// wrapping. The unsigned loop variable keeps code page 437 bytes in the range 128-255.
void PutText(plat::ScreenImage& img, int col, int row, std::string_view text, uint8_t attr) {
  for (unsigned char c : text) Put(img, col++, row, c, attr);
}

void PutLogo(plat::ScreenImage& img, int col, int row) {
  for (int r = 0; r < 6; ++r) {
    std::string_view line = kLogoRows[r];
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      Put(img, col + static_cast<int>(i), row + r, c, IsFrameChar(c) ? 0x08 : 0x07);
    }
  }
}

// Both end columns are included.
void HorizontalLine(plat::ScreenImage& img, int fromCol, int toCol, int row, uint8_t attr) {
  for (int c = fromCol; c <= toCol; ++c) Put(img, c, row, 0xC4, attr);
}

// Draws only the border and leaves the inside as it was. The loops stop short of the corners so
// that these are not overwritten.
void Box(plat::ScreenImage& img, int left, int top, int right, int bottom, uint8_t attr) {
  Put(img, left, top, 0xC9, attr);
  Put(img, right, top, 0xBB, attr);
  Put(img, left, bottom, 0xC8, attr);
  Put(img, right, bottom, 0xBC, attr);
  for (int c = left + 1; c < right; ++c) {
    Put(img, c, top, 0xCD, attr);
    Put(img, c, bottom, 0xCD, attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    Put(img, left, r, 0xBA, attr);
    Put(img, right, r, 0xBA, attr);
  }
}

plat::ScreenImage Blank() {
  plat::ScreenImage img;
  img.fill(plat::Cell{' ', 0x07});
  return img;
}

// Row 5 of the menu: a light grey bar from column 19 to 62 that carries the
// name, a gap for the version digits at 24 and 26 around the dot at 25, the
// product line and a gap for the year at 51, then the label.
void ProductBar(plat::ScreenImage& img) {
  // The bar has to come first, since its blanks would wipe out the texts placed on it.
  for (int c = 19; c <= 62; ++c) Put(img, c, 5, ' ', 0x70);
  PutText(img, 20, 5, "DUV", 0x79);
  Put(img, 25, 5, '.', 0x71);
  PutText(img, 29, 5, "FILES.BBS manager", 0x70);
  PutText(img, 47, 5, "(c)", 0x70);
  PutText(img, 56, 5, "KWZ", 0x78);
  // The lines start at column 19, one blank column after the 17-column logo, and run to the screen
  // edge although the bar ends at 62.
  HorizontalLine(img, kLogoWidth + 2, plat::kCols, 4, 0x08);
  HorizontalLine(img, kLogoWidth + 2, plat::kCols, 6, 0x08);
}

plat::ScreenImage BuildMenuBackground() {
  plat::ScreenImage img = Blank();
  PutLogo(img, 1, 1);
  ProductBar(img);
  Box(img, 25, 7, 55, 20, 0x03);
  // Row 8 is the first row inside the box, whose top edge is row 7.
  PutText(img, 33, 8, " Main menu ", 0x0B);
  HorizontalLine(img, 1, plat::kCols, 21, 0x08);
  // Characters 18h and 19h are the up and down arrows of code page 437. Rows 24 and 25 stay blank
  // below, the latter being the message line.
  PutText(img, 3, 22, "\x18\x19 select   ENTER run   hotkey run at once   ALT-J shell   ESC exit", 0x03);
  HorizontalLine(img, 1, plat::kCols, 23, 0x08);
  return img;
}

plat::ScreenImage BuildChooserBackground() {
  plat::ScreenImage img = Blank();
  PutLogo(img, 1, 1);
  HorizontalLine(img, kLogoWidth + 2, plat::kCols, 4, 0x08);
  HorizontalLine(img, kLogoWidth + 2, plat::kCols, 6, 0x08);
  for (int c = 19; c <= 50; ++c) Put(img, c, 5, ' ', 0x70);
  PutText(img, 20, 5, "Select the", 0x70);
  // "Select the" ends at column 29 and this text starts at 40. A kind name written at 31 can
  // therefore have 8 characters, as "AllFiles" does, and still leave a blank before it.
  PutText(img, 40, 5, "to compile", 0x70);
  Box(img, 27, 7, 53, 23, 0x03);
  return img;
}

void CopyToScreen(const plat::ScreenImage& img) {
  plat::EnterFullScreen();
  plat::RestoreScreen(img);
}

}  // namespace

const plat::ScreenImage& MenuBackground() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const plat::ScreenImage img = BuildMenuBackground();
  return img;
}

const plat::ScreenImage& ChooserBackground() {
  static const plat::ScreenImage img = BuildChooserBackground();
  return img;
}

void WriteStartupLogo() {
  SetTextAttr(0x07);
  WriteColorLn("");
  for (int r = 0; r < 6; ++r) {
    std::string line(24, ' ');
    // Matches attribute 07h set above. A code is added only where frame and lettering meet, and
    // each line ends by returning to 07h.
    bool inFrame = false;
    for (unsigned char c : std::string_view(kLogoRows[r])) {
      bool frame = IsFrameChar(c);
      if (frame != inFrame) {
        line += frame ? "@X08" : "@X07";
        inFrame = frame;
      }
      line += static_cast<char>(c);
    }
    line += "@X07";
    // Index 4 is the fifth row. The line then shows 24 + 17 + 2 + 10 = 53 columns.
    if (r == 4) line += "  @X0FLoading@X07...";
    WriteColorLn(line);
  }
  WriteColorLn("");
}

void DrawMenuBackground() {
  CopyToScreen(MenuBackground());
  // The code takes exactly two digits: "@X791" is attribute 79h and the character "1", and
  // "@X701998" below is 70h and "1998".
  WriteAt(24, 5, "@X791");
  WriteAt(26, 5, "@X792");
  WriteAt(51, 5, "@X701998");
}

void DrawChooserBackground(const char* kindName) {
  CopyToScreen(ChooserBackground());
  // kindName must not be null, as it is appended to a std::string.
  WriteAt(31, 5, std::string("@X70") + kindName);
}

void DrawExitBanner() {
  plat::EnterFullScreen();
  SetTextAttr(0x07);
  plat::Con().screen.ClearScreen();
  plat::ScreenImage img = Blank();
  PutLogo(img, 1, 1);
  HorizontalLine(img, kLogoWidth + 2, plat::kCols, 4, 0x08);
  HorizontalLine(img, kLogoWidth + 2, plat::kCols, 6, 0x08);
  for (int c = kLogoWidth + 2; c <= plat::kCols; ++c) Put(img, c, 5, ' ', 0x70);
  PutText(img, 20, 5, "DUV", 0x79);
  Put(img, 24, 5, '1', 0x79);
  Put(img, 25, 5, '.', 0x71);
  Put(img, 26, 5, '2', 0x79);
  PutText(img, 29, 5, "FILES.BBS manager", 0x70);
  PutText(img, 47, 5, "(c) 1998", 0x70);
  PutText(img, 56, 5, "KWZ", 0x78);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= plat::kCols; ++c) plat::Con().screen.At(c, r) = img[(r - 1) * plat::kCols + (c - 1)];
  GotoXY(1, 8);
  plat::Flush();
}
