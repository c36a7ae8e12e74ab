#include "duv/startup/update_filebase.h"

#include <string>

#include "common/settings.h"
#include "duv/state.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/process.h"

void UpdateFilebase() {
  plat::Screen& s = plat::Con().screen;
  s.attr = 0x07;
  s.ClearScreen();
  plat::SetCursor(plat::kCursorNormal);

  const std::string dosName = g_settings.DUVPath + "DUVUPDAT.BAT";
  std::string host = plat::ResolvePath(dosName);
  if (host.empty()) host = dosName;  // unmapped drive: the shell reports it
  // The name goes to the shell as one quoted word; a batch file without the
  // execute bit is still run, by sh.
  std::string arg = "/C ";
  if (!plat::IsExecutableFile(host)) arg += "sh ";
  arg += plat::ShellQuote(host);
  SpawnProgram(g_state.comspec, arg);

  if (!plat::ChangeDir(g_state.startDir))
    throw plat::IoError("change directory", g_state.startDir, "path not found");
}
