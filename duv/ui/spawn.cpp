#include "duv/ui/spawn.h"

#include <optional>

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

// Words the shell runs itself (keywords and builtins of sh, dash and bash):
// a program of that name on PATH would not do the same.
bool IsShellWord(std::string_view word) {
  static constexpr std::string_view kShellWords[] = {
      "if",     "then",   "else",     "elif",      "fi",       "case",   "esac",    "for",      "while",
      "until",  "do",     "done",     "in",        "function", "select", "time",    "coproc",   "exit",
      "return", "break",  "continue", "cd",        "chdir",    "set",    "unset",   "export",   "readonly",
      "shift",  "trap",   "wait",     "eval",      "exec",     "alias",  "unalias", "umask",    "ulimit",
      ".",      "source", "command",  "builtin",   "local",    "read",   "getopts", "hash",     "type",
      "jobs",   "fg",     "bg",       "kill",      "echo",     "printf", "test",    "true",     "false",
      "pwd",    "times",  "declare",  "typeset",   "let",      "enable", "help",    "history",  "fc",
      "dirs",   "pushd",  "popd",     "shopt",     "bind",     "caller", "compgen", "complete", "compopt",
      "disown", "logout", "mapfile",  "readarray", "suspend",  "newgrp"};
  for (std::string_view w : kShellWords)
    if (word == w) return true;
  return false;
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
    if (!plat::IsAsciiLetter(c) && !(c >= '0' && c <= '9') &&
        std::string_view("_./+-").find(c) == std::string_view::npos)
      return false;
  return !IsShellWord(first);
}

// Characters the shell takes as themselves wherever they stand in a word.
bool IsLiteral(char c) {
  return plat::IsAsciiLetter(c) || (c >= '0' && c <= '9') ||
         std::string_view("-_./:,=+@%^").find(c) != std::string_view::npos;
}

bool IsNameChar(char c) { return plat::IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// "$NAME" or "${NAME}" at the start of text (inside double quotes): the
// value of one of the child's own variables, and the length taken.
const std::string* QuotedReference(std::string_view text, const plat::ChildEnv& env, size_t& taken) {
  if (text.size() < 2 || text[0] != '$') return nullptr;
  std::string_view name;
  if (text[1] == '{') {
    const size_t close = text.find('}', 2);
    if (close == std::string_view::npos) return nullptr;
    name = text.substr(2, close - 2);
    taken = close + 1;
    for (char c : name)
      if (!IsNameChar(c)) return nullptr;
  } else {
    size_t n = 1;
    while (n < text.size() && IsNameChar(text[n])) ++n;
    name = text.substr(1, n - 1);
    taken = n;
  }
  if (name.empty()) return nullptr;
  for (const auto& [var, value] : env)
    if (var == name) return &value;
  return nullptr;
}

// Where sh would find the program: a name with "/" as it is, else the first
// executable in PATH. Empty when the search is not one we can repeat here
// exactly (no PATH, an empty or relative entry) or finds nothing.
std::string ProgramOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const std::string path = plat::GetEnv("PATH");
  if (path.empty() || path.back() == ':') return {};
  for (size_t start = 0; start <= path.size(); start = path.find(':', start) + 1) {
    if (path[start] != '/') return {};
    if (path.find(':', start) == std::string::npos) break;
  }
  return FindInPath(name);
}

}  // namespace

std::optional<ChildCommand> DirectCommand(std::string_view line, const plat::ChildEnv& env) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
    } else if (IsLiteral(c)) {
      word.push_back(c);
      inWord = true;
      ++i;
    } else if (c == '"') {
      // Literal characters, blanks and our own variables up to the closing
      // quote: one piece of the word, never split or globbed.
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        const char q = line[i];
        if (q == '"') break;
        if (q == '$') {
          size_t taken = 0;
          const std::string* value = QuotedReference(line.substr(i), env, taken);
          if (!value) return std::nullopt;
          word += *value;
          i += taken;
        } else if (IsLiteral(q) || q == ' ' || q == '\t') {
          word.push_back(q);
          ++i;
        } else {
          return std::nullopt;
        }
      }
      ++i;
      inWord = true;
    } else {
      return std::nullopt;
    }
  }
  if (inWord) words.push_back(std::move(word));
  if (words.empty() || words[0].empty() || IsShellWord(words[0])) return std::nullopt;
  // An assignment before the command (NAME=...) changes its environment.
  const size_t eq = line.find('=');
  const size_t blank = line.find_first_of(" \t");
  if (eq != std::string_view::npos && (blank == std::string_view::npos || eq < blank)) return std::nullopt;
  std::string program = ProgramOnPath(words[0]);
  if (program.empty()) return std::nullopt;
  words.erase(words.begin());
  return ChildCommand{std::move(program), std::move(words)};
}

namespace {

bool IsPosixShell(std::string_view program) {
  const size_t slash = program.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? program : program.substr(slash + 1);
  return base == "sh" || base == "dash" || base == "bash";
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
  if (cmd.args.empty()) return plat::RunInteractiveShell(cmd.program);
  if (cmd.args.size() == 2 && IsPosixShell(cmd.program)) {
    // A simple command runs without the shell in between, exactly as the
    // shell would run it; when it cannot be started (a script without "#!",
    // no permission) the shell tries and reports as usual.
    if (std::optional<ChildCommand> direct = DirectCommand(cmd.args[1], env)) {
      const int rc = plat::RunChild(direct->program, direct->args, env);
      if (rc != -1) return rc;
    }
  }
  if (cmd.args.size() == 2 && IsPosixShell(cmd.program) && RunsOneProgram(cmd.args[1]))
    cmd.args[1].insert(0, "exec ");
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
