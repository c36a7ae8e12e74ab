/*
 * Runs the configured command interpreter on the host, either for one command line or as an
 * interactive shell. InterpreterCommand translates DOS-style argument text into a host program and
 * its arguments, and an empty argument list is the sign for interactive use that SpawnProgram acts
 * on. RunCommand and DosShell both go through SpawnProgram; DosShell also saves the screen and
 * changes directories around it.
 */
#include "duv/ui/spawn.h"

#include "common/settings.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/env.h"
#include "platform/process.h"

namespace {

// A program that names a DOS interpreter cannot run here.
bool IsDosProgramName(std::string_view name) {
  // Only the part after the last separator counts, so "C:\DOS\COMMAND.COM" is a DOS name but
  // "/opt/x.com/sh" is not.
  size_t sep = name.find_last_of("\\/:");
  std::string_view base = sep == std::string_view::npos ? name : name.substr(sep + 1);
  size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = base.substr(dot);
  return plat::EqualsNoCase(ext, ".COM") || plat::EqualsNoCase(ext, ".EXE") ||
         plat::EqualsNoCase(ext, ".BAT");
}

std::string FindInPath(std::string_view name) {
  std::string path = plat::GetEnv("PATH");
  size_t start = 0;
  // The last entry sets start to size + 1, which ends the loop. Empty entries are passed over:
  // "/bin::/usr/bin" tries two directories.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + std::string(name);
      if (plat::IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// The host program of an interpreter name; empty when it cannot run here.
std::string HostInterpreter(std::string_view interpreter) {
  if (interpreter.empty() || IsDosProgramName(interpreter)) return {};
  // A bare name such as "bash" is looked up in PATH; one with a separator is resolved as a path
  // and must be executable.
  if (interpreter.find_first_of("\\/:") == std::string_view::npos) return FindInPath(interpreter);
  std::string host = plat::ResolvePath(interpreter);
  return plat::IsExecutableFile(host) ? host : std::string();
}

}  // namespace

// "/C dir x" becomes "-c" and "dir x". An interpreter that cannot run here is replaced by a host
// shell, so a DOS setting still works.
ChildCommand InterpreterCommand(std::string_view interpreter, std::string_view argText) {
  const std::string host = HostInterpreter(interpreter);
  size_t first = argText.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    // No arguments: the interactive shell.
    return {host.empty() ? plat::InteractiveShell() : host, {}};
  }
  std::string_view line = argText.substr(first);
  // The switch must end the text or be followed by a blank; "/Cdir" is passed on whole as the
  // command. "/C" alone gives "-c" with an empty command, which is not interactive.
  if (line.size() >= 2 && line[0] == '/' && (line[1] == 'C' || line[1] == 'c') &&
      (line.size() == 2 || line[2] == ' ')) {
    line.remove_prefix(2);
    size_t start = line.find_first_not_of(' ');
    line = start == std::string_view::npos ? std::string_view() : line.substr(start);
  }
  // Any other argument text is taken as the command line itself.
  return {host.empty() ? std::string("/bin/sh") : host, {"-c", std::string(line)}};
}

int SpawnProgram(std::string_view interpreter, std::string_view argText, const plat::ChildEnv& env) {
  ChildCommand cmd = InterpreterCommand(interpreter, argText);
  // env reaches only the command form.
  if (cmd.args.empty()) return plat::RunInteractiveShell(cmd.program);
  return plat::RunChild(cmd.program, cmd.args, env);
}

int RunCommand(std::string_view interpreter, std::string_view commandLine, const plat::ChildEnv& env) {
  // With this prefix even an empty commandLine never opens an interactive shell. Only this first
  // "/C" is stripped, so one inside commandLine survives.
  std::string arg = "/C ";
  arg.append(commandLine);
  return SpawnProgram(interpreter, arg, env);
}

void DosShell(std::string_view interpreter, std::string_view startDir, std::string_view areaPath) {
  // Taken before anything is cleared, since this image is what brings DUV's screen back after the
  // shell.
  const plat::ScreenImage saved = plat::SaveScreen();
  // A missing area directory throws here, while the screen is still untouched.
  if (g_settings.ShellToFilePath && !plat::ChangeDir(areaPath))
    throw plat::IoError("change directory", std::string(areaPath), "path not found");
  plat::Screen& s = plat::Con().screen;
  s.attr = 0x07;
  s.ClearScreen();
  s.Write("Type \"EXIT\" to return to DUV.");
  plat::SetCursor(plat::kCursorNormal);
  // Empty argument text selects the interactive shell; its exit code is not used.
  SpawnProgram(interpreter, "");
  plat::SetCursor(plat::kCursorHidden);
  if (g_settings.ShellToFilePath && !plat::ChangeDir(startDir))
    throw plat::IoError("change directory", std::string(startDir), "path not found");
  plat::RestoreScreen(saved);
  plat::Flush();
}
