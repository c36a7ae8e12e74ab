// The edit-area screen: browse, mark and save the FILES.BBS of one file area.
#pragma once

// The state the command keys share (area record, layout, current index, page
// start, changed flag, ...) is EditAreaState in duv/editarea/edit_state.h.
struct EditAreaState;

// Runs the screen for the area at that index of the area table and returns when
// the sysop leaves it. Sets areaIndex to -2 when the sysop leaves the program
// (ALT-X); otherwise leaves it unchanged so the area selection reopens there.
void EditArea(int& areaIndex);
