/*
 * Draws as many description lines as fit, pads each to the panel's width to wipe older text, and
 * closes with the frame line and a marker drawn last.
 */
#include "duv/editarea/desc_panel.h"

#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/output.h"
#include "duv/editarea/screen_cells.h"
#include "platform/console.h"

namespace {

constexpr int kPanelCol = 36;
constexpr int kPanelWidth = 45;
constexpr int kPanelTop = 3;

}  // namespace

void DrawDescriptionPanel(const FileEntry& entry) {
  const Settings& g = g_settings;
  // The list's rows: 21 on the 80 x 25 screen, more on a taller one.
  const int kPanelRows = plat::Rows() - 4;
  const int frameRow = kPanelTop + kPanelRows;
  const int lines = static_cast<int>(entry.lines.size());
  for (int i = 0; i < kPanelRows; ++i) {
    std::string text = i < lines ? entry.lines[i] : std::string();
    PutCells(kPanelCol, kPanelTop + i, PadRight(text, ' ', kPanelWidth), g.EADescColor);
  }
  PutCells(kPanelCol, frameRow, std::string(kPanelWidth, kChLine), g.EAFrameColor);

  const std::string line(1, kChLine);
  std::string marker;
  int row;
  // A description that exactly fills the rows takes the other branch, and its EOD marker lands on
  // the frame row too.
  if (lines > kPanelRows) {
    marker = line + "[\x1F]" + std::string(3, kChLine);
    row = frameRow;
  } else {
    marker = line + "[EOD]" + line;
    row = kPanelTop + lines;
  }
  // Either marker is 7 columns, so this makes 30. A text entry adds 15 to reach 45; a file adds a
  // blank, two digits and 12 columns of label, also 45.
  marker += std::string(23, kChLine);
  if (entry.flags & kEntryText) {
    PutCells(kPanelCol, row, marker + std::string(15, kChLine), g.EAFrameColor);
  } else {
    PutCells(kPanelCol, row, marker + " ", g.EAFrameColor);
    int col = kPanelCol + static_cast<int>(marker.size()) + 1;
    PutCells(col, row, TwoDigits(entry.downloadCounter), g.EADLCountColor);
    PutCells(col + 2, row, " downloads " + line, g.EAFrameColor);
  }
}
