#include "duv/ui/frame_window.h"

#include <string>

#include "duv/ui/output.h"

namespace {

const std::string kLine(1, kChLine);

std::string Lines(int n) { return std::string(static_cast<size_t>(n), kChLine); }

// Top or bottom edge: bright corners, a dim middle. 2 + 2 + 59 + 2 + 2 = 67.
std::string Edge(char leftCorner, char rightCorner) {
  return "@X0B" + std::string(1, leftCorner) + kLine + "@X03" + Lines(2) + "@X08" + Lines(59) + "@X03" +
         Lines(2) + "@X0B" + kLine + std::string(1, rightCorner);
}

// The rows just inside the edges are brighter than those in the middle.
void DrawSides(int frameTop, int frameBottom) {
  for (int row = frameTop + 1; row < frameBottom; ++row) {
    const bool nearEdge = row == frameTop + 1 || row == frameBottom - 1;
    WriteAt(
        kFrameWindowCol, row,
        std::string(nearEdge ? "@X03" : "@X08") + "\xB3" + std::string(kFrameWindowWidth - 2, ' ') + "\xB3");
  }
}

}  // namespace

void DrawFramedWindow(std::string_view title, int titleRow, int frameBottom) {
  const int frameTop = titleRow + 1;
  std::string bar(title);
  bar.resize(static_cast<size_t>(kFrameWindowWidth - 2), ' ');  // 221 and a blank before it
  WriteAt(kFrameWindowCol, titleRow, "@X0B\xDD@X30 " + bar);
  WriteAt(kFrameWindowCol, frameTop, Edge('\xDA', '\xBF'));
  DrawSides(frameTop, frameBottom);
  WriteAt(kFrameWindowCol, frameBottom, Edge('\xC0', '\xD9'));
}

void ClearFramedWindow(int titleRow, int frameBottom) { DrawSides(titleRow + 1, frameBottom); }
