// Writing straight into the cells of the screen model: the edit-area rows
// never move the cursor, so nothing can wrap or scroll.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"

inline void PutCells(int col, int row, std::string_view text, uint8_t attr) {
  plat::Screen& scr = plat::Con().screen;
  for (char c : text) {
    if (col > plat::kCols) break;
    scr.At(col++, row) = plat::Cell{static_cast<uint8_t>(c), attr};
  }
}
