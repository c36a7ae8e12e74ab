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
  if (interpreter.find_first_of("\\/:") == std::string_view::npos) return FindInPath(interpreter);
  std::string host = plat::ResolvePath(interpreter);
  return plat::IsExecutableFile(host) ? host : std::string();
}

// The line is one simple command the shell may replace itself with: then
// "exec " in front saves a process per run (dash forks for the last command
// of a -c line). Only lines without any separator, pipe, subshell or line
// break, whose first word is a plain program name (no keyword, builtin that
// acts on the shell, or assignment).
bool RunsOneProgram(std::string_view line) {
  if (line.find_first_of(";&|()\n\r") != std::string_view::npos) return false;
  const size_t end = line.find_first_of(" \t");
  const std::string_view first = line.substr(0, end);
  if (first.empty()) return false;
  for (char c : first)
    if (!plat::IsAsciiLetter(c) && !(c >= '0' && c <= '9') && std::string_view("_./+-").find(c) == std::string_view::npos)
      return false;
  static constexpr std::string_view kShellWords[] = {
      "if",     "then",   "else",   "elif",    "fi",   "case",  "esac",  "for",  "while",   "until",
      "do",     "done",   "in",     "function", "select", "time", "exit", "return", "break", "continue",
      "cd",     "set",    "unset",  "export",  "readonly", "shift", "trap", "wait", "eval", "exec",
      "alias",  "umask",  "ulimit", ".",       "source", "command", "builtin", "local", "read",
      "getopts", "hash",  "type",   "jobs",    "fg",   "bg",    "kill"};
  for (std::string_view w : kShellWords)
    if (first == w) return false;
  return true;
}

bool IsPosixShell(std::string_view program) {
  const size_t slash = program.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? program : program.substr(slash + 1);
  return base == "sh" || base == "dash" || base == "bash";
}

}  // namespace

ChildCommand InterpreterCommand(std::string_view interpreter, std::string_view argText) {
  const std::string host = HostInterpreter(interpreter);
  size_t first = argText.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    // No arguments: the interactive shell.
    return {host.empty() ? plat::InteractiveShell() : host, {}};
  }
  std::string_view line = argText.substr(first);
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
  if (cmd.args.empty()) return plat::RunInteractiveShell(cmd.program);
  if (cmd.args.size() == 2 && IsPosixShell(cmd.program) && RunsOneProgram(cmd.args[1]))
    cmd.args[1].insert(0, "exec ");
  return plat::RunChild(cmd.program, cmd.args, env);
}

int RunCommand(std::string_view interpreter, std::string_view commandLine, const plat::ChildEnv& env) {
  std::string arg = "/C ";
  arg.append(commandLine);
  return SpawnProgram(interpreter, arg, env);
}

void DosShell(std::string_view interpreter, std::string_view startDir, std::string_view areaPath) {
  const plat::ScreenImage saved = plat::SaveScreen();
  if (g_settings.ShellToFilePath && !plat::ChangeDir(areaPath))
    throw plat::IoError("change directory", std::string(areaPath), "path not found");
  plat::Screen& s = plat::Con().screen;
  s.attr = 0x07;
  s.ClearScreen();
  s.Write("Type \"EXIT\" to return to DUV.");
  plat::SetCursor(plat::kCursorNormal);
  SpawnProgram(interpreter, "");
  plat::SetCursor(plat::kCursorHidden);
  if (g_settings.ShellToFilePath && !plat::ChangeDir(startDir))
    throw plat::IoError("change directory", std::string(startDir), "path not found");
  plat::RestoreScreen(saved);
  plat::Flush();
}
