#include "duv/state.h"

ProgramState g_state;
