// Start-up of DUV: finds the board, loads the configuration and the area
// table, then runs one command-line action or the main menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct HtmlSiteOptions;

// What a run of DUV does: one action of the command line, the usage text, or
// the main menu.
enum class RunMode { EditAreas, AllFiles, NewFiles, FreqList, Missing, Orphans, Update, Usage, Menu };

// The run mode an action letter selects (either case); RunMode::Usage for
// any other character.
RunMode RunModeOfAction(char action);

// The directory DUV.CFG is looked up in, with a trailing separator: DUV_HOME
// when set, else the directory of the running program.
std::string ProgramDirectory();

// The whole program: arguments without the program name. Returns the exit
// code. The caller has chosen the console back end.
// With site, the web site of the board is written instead of an action.
int RunDuv(const std::vector<std::string>& args, const HtmlSiteOptions* site = nullptr);

// Runs the program body and puts the terminal back however it ends. An
// exception that escapes the body (the I/O error with which DOS would have
// ended the program, or any other fault) leaves the full screen, is written
// as "Error : ..." and gives exit code 1; else the body's code is returned
// with its last picture kept on the normal screen.
int RunAndRestoreTerminal(const std::function<int()>& body);
