// The framed window of the dialogs (Select, tagged info, HurlWizard, free
// space, ...): a title bar row at column 8, then a frame 67 columns wide
// beneath it. Its contents go from column 10, inside the frame.
#pragma once

#include <string_view>

inline constexpr int kFrameWindowCol = 8;       // left edge
inline constexpr int kFrameWindowWidth = 67;    // title bar and frame
inline constexpr int kFrameWindowTextCol = 10;  // where the dialogs write

// Title bar on titleRow, frame from titleRow + 1 down to frameBottom.
void DrawFramedWindow(std::string_view title, int titleRow, int frameBottom);
// Blanks the rows inside the frame again (sides kept), for the next question.
void ClearFramedWindow(int titleRow, int frameBottom);
