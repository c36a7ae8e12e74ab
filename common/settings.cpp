/*
 * Owns the shared settings and pairs up 1-based CTRL-F key entries.
 */
#include "common/settings.h"

Settings g_settings;

CtrlFKeyDef GetCtrlFKey(const Settings& s, int n) {
  if (n < 1 || n > static_cast<int>(kMaxCtrlFKeys)) return {};
  return {s.CtrlFHelp[n - 1], s.CtrlFCmd[n - 1]};
}
