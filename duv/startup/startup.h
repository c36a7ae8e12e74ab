// Start-up of DUV: finds the board, loads the configuration and the area
// table, then runs one command-line action or the main menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Run modes; 0 to 7 are also the items of the main menu.
enum RunMode {
  kModeEditAreas = 0, kModeAllFiles = 1, kModeNewFiles = 2, kModeFreqList = 3,
  kModeMissing = 4, kModeOrphans = 5, kModeUpdate = 6, kModeUsage = 10, kModeMenu = 99
};

// The run mode an action letter selects (either case); kModeUsage for any
// other character.
int RunModeOfAction(char action);

// The directory DUV.CFG is looked up in, with a trailing separator: DUV_HOME
// when set, else the directory of the running program.
std::string ProgramDirectory();

// The whole program: arguments without the program name. Returns the exit
// code. The caller has chosen the console back end.
int RunDuv(const std::vector<std::string>& args);

// Runs the program body and puts the terminal back however it ends. An
// exception that escapes the body (the I/O error with which DOS would have
// ended the program, or any other fault) leaves the full screen, is written
// as "Error : ..." and gives exit code 1; else the body's code is returned
// with its last picture kept on the normal screen.
int RunAndRestoreTerminal(const std::function<int()>& body);
