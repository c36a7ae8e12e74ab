// Drawing of the edit-area screen: frame, header, entry rows, the empty-list
// screen, the status bars. Serves the redraw flags of EditAreaState.
#pragma once

#include <string>

#include "duv/editarea/edit_state.h"

struct FileEntry;

// Draws whatever the state's redraw flags ask for and clears them.
void RedrawEditScreen(EditAreaState& s);

void DrawEditFrame(int pageRows);                // rows 2 and 24, column 35
void DrawEditHeader(const EditAreaState& s);     // row 1
void DrawEditStatusBar(const EditAreaState& s);  // row 25
void DrawEditPage(EditAreaState& s);             // rows, highlight, panel, header
// Repaints the row that had the highlight, the current row, the panel and
// the header.
void DrawEditHighlight(EditAreaState& s);

// The entry's date as six digits, the groups in the order of DateFormat.
std::string DateDigits(const FileEntry& e);

// The text of status bar 0..8 (bars 1..8 as WriteStatusBar takes them).
std::string StatusBarText(int bar);
