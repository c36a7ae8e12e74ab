// The edit-area screen: browse, mark and save the FILES.BBS of one file area.
#pragma once

// The state the command keys share (area record, layout, current index, page
// start, changed flag, ...) is EditAreaState in duv/editarea/edit_state.h.
struct EditAreaState;

// How the sysop left the area: back to the area selection (which reopens on
// it), or out of the program (ALT-X).
enum class AreaExit { ToSelection, LeaveProgram };

// Runs the screen for the area at that index of the area table and returns when
// the sysop leaves it.
AreaExit EditArea(int areaIndex);
