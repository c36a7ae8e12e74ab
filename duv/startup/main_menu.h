// The interactive front door: the menu of eight items and the chooser of list
// definitions.
#pragma once

#include "duv/lists/lists.h"

// The items in menu order.
enum class MenuItem { EditAreas, AllFiles, NewFiles, FreqList, Missing, Orphans, Update, Exit };

// Runs until the sysop leaves, then draws the exit banner. With startAtOnce
// the selected item runs at once, without drawing the menu first.
void MainMenu(MenuItem selected, bool startAtOnce);

// Index of the chosen definition of the kind,
// -1 when there is none or the sysop pressed ESC; with exactly one definition
// it is chosen without showing anything.
int ChooseListDefinition(ListKind kind);
