// Program-wide values of DUV: set once at start-up, and the few working values
// that several screens share.
#pragma once

#include <string>
#include <vector>

struct ProgramState {
  // Set once at start-up.
  std::string systemDir;   // PROBOARD, with a trailing backslash
  std::string startDir;    // current directory at start-up; every cd returns here
  std::string programDir;  // where DUV.CFG lives, with a trailing backslash
  std::string comspec;     // command interpreter; "C:\COMMAND.COM" by default

  // Working values shared between screens; emptied before the dispatch.
  int areaIndex = 0;                   // shared by main menu, area selection, edit area
  std::string searchText;              // area selection and locate/find
  std::vector<std::string> clipboard;  // description clipboard of the edit-area screen
};

extern ProgramState g_state;

// The board's FILECFG.PRO: the system directory + "FILECFG.PRO".
std::string FileCfgPath();
