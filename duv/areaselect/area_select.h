// The full-screen list of all file areas from which the sysop picks one.
#pragma once

#include <string_view>

constexpr int kAreaAborted = -1;       // ESC
constexpr int kAreaLeaveProgram = -2;  // ALT-X

// Opens on startIndex, purpose shown on row 1 ("to edit", "to copy to", ...).
// Returns the chosen area's index in the area table, kAreaAborted or
// kAreaLeaveProgram. Uses g_state.searchText for find.
int SelectArea(int startIndex, std::string_view purpose);
