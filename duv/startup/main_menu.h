// The interactive front door: the menu of eight items and the chooser of list
// definitions.
#pragma once

#include "duv/lists/lists.h"

// Item numbers match the run modes 0 to 7 of the command line.
enum MenuItem { kItemEditAreas = 0, kItemAllFiles, kItemNewFiles, kItemFreqList,
                kItemMissing, kItemOrphans, kItemUpdate, kItemExit };

// Runs until the sysop leaves, then draws the exit banner. With startAtOnce
// the selected item runs at once, without drawing the menu first.
void MainMenu(int selected, bool startAtOnce);

// Index of the chosen definition of the kind,
// -1 when there is none or the sysop pressed ESC; with exactly one definition
// it is chosen without showing anything.
int ChooseListDefinition(ListKind kind);
