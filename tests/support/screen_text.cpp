/*
 * Reads characters and attributes back from the console's screen model by column and row, so tests
 * can compare what was drawn.
 */
#include "tests/support/screen_text.h"

std::string ScreenRow(int row) {
  std::string s = plat::Con().screen.RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ScreenText(int col, int row, int len) {
  std::string s;
  // Columns past plat::kCols are left out, so the result can be shorter than len.
  for (int c = col; c < col + len && c <= plat::kCols; ++c)
    s.push_back(static_cast<char>(plat::Con().screen.At(c, row).ch));
  return s;
}

uint8_t AttrAt(int col, int row) { return plat::Con().screen.At(col, row).attr; }
uint8_t CharAt(int col, int row) { return plat::Con().screen.At(col, row).ch; }

void ScriptedScreenTest::SetUp() {
  sb = &plat::UseScriptedBackend();
  plat::EnterFullScreen();
}
