#include "duv/startup/update_filebase.h"

#include <optional>
#include <string>

#include "common/settings.h"
#include "duv/state.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/process.h"

namespace {

// The batch file as the shell must read it: a DOS editor ends its lines in
// CR LF and the file in Ctrl-Z, and sh would take each CR as part of a word.
// nullopt when the text has neither and runs as it is.
std::optional<std::string> WithUnixLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool changed = false;
  while (!text.empty() && text.back() == '\x1A') {
    text.remove_suffix(1);
    changed = true;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) {
      changed = true;
      continue;
    }
    out += text[i];
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace

int UpdateFilebase() {
  plat::Screen& s = plat::Con().screen;
  s.attr = 0x07;
  s.ClearScreen();
  plat::SetCursor(plat::kCursorNormal);

  const std::string dosName = g_settings.DUVPath + "DUVUPDAT.BAT";
  std::string host = plat::ResolvePath(dosName);
  if (host.empty()) host = dosName;  // unmapped drive: the shell reports it
  const bool executable = plat::IsExecutableFile(host);
  // A DOS text runs from a private copy with Unix line ends; the sysop's file
  // stays as it is.
  std::optional<plat::PrivateTempFile> copy;
  if (const std::optional<std::string> bytes = plat::ReadWholeFile(dosName))
    if (const std::optional<std::string> unix = WithUnixLineEnds(*bytes)) {
      copy.emplace(*unix, "duv-update-", executable);
      if (!copy->Path().empty()) host = copy->Path();
    }
  // The name goes to the shell as one quoted word; a batch file without the
  // execute bit is still run, by sh.
  std::string arg = "/C ";
  if (!executable) arg += "sh ";
  arg += plat::ShellQuote(host);
  const int status = SpawnProgram(g_state.comspec, arg);

  if (!plat::ChangeDir(g_state.startDir))
    throw plat::IoError("change directory", g_state.startDir, "path not found");
  return status;
}
