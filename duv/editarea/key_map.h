// The command keys of the edit-area screen: one table of rows, each naming a
// key, the conditions under which it acts, its operation (commands.h) and
// what is redrawn after it.
#pragma once

#include "duv/editarea/edit_state.h"
#include "platform/console.h"

// Acts on one key of the edit-area screen; sets the state's redraw flags.
void HandleEditKey(EditAreaState& s, plat::Key key);
