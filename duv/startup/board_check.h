// duv --check: reads the board as the start-up does and tells, without
// changing a file, what each variable, configuration file and area became on
// this machine, and what keeps the board from working.
#pragma once

// Writes the report as console lines; 0 when the board is usable, 1 after
// the list of problems.
int RunBoardCheck();
