// Child programs started from the screen.
#include "duv/editarea/commands.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/dosfs.h"

// A shell that cannot reach the area path reports it; the area and its
// changes stay.
void OpenShell(EditAreaState& s) {
  try {
    DosShell(g_state.startDir, s.areaPath);
  } catch (const plat::IoError& e) {
    s.pendingError = IoErrorText("Cannot open a shell in", e, s.areaPath);
  }
}
