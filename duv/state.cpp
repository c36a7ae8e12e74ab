/*
 * Defines the shared program state and derives FILECFG.PRO's path from it.
 */
#include "duv/state.h"

ProgramState g_state;

std::string FileCfgPath() { return g_state.systemDir + "FILECFG.PRO"; }
