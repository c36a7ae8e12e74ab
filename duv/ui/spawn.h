// Running child programs: commands through the command interpreter and the
// interactive shell. The child gets the real terminal; DUV waits for it.
//
// The interpreter is COMSPEC when it names a program that
// can run here (a host path, a DOS path on a mapped drive, or a name found in
// PATH). A DOS interpreter such as "C:\COMMAND.COM" (any .COM, .EXE or .BAT
// name, or one that does not exist) stands for /bin/sh. The argument text
// "/C " + line runs the line as `<interpreter> -c line`, so DUVUPDAT.BAT,
// archiver, viewer and CTRL-F commands are shell command lines on Linux; an
// empty argument text starts an interactive shell (COMSPEC when it runs here,
// else SHELL, else /bin/sh), which returns to DUV with "exit" or CTRL-D, and
// in bash and the POSIX shells also with "EXIT", as the screen before it says.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

// What SpawnProgram runs: a host program and its arguments.
struct ChildCommand {
  std::string program;
  std::vector<std::string> args;
};
ChildCommand InterpreterCommand(std::string_view interpreter, std::string_view argText);

// A line for "sh -c" that is one simple command of plain words (letters,
// digits, "-_./:,=+@%^") and double-quoted references to the variables in
// env, as the command macros write them: the program found as sh finds it
// and its arguments, so it can run without the shell. nullopt for anything
// else (other quoting, a bare "$", a backslash, globs, redirections,
// separators, "~", a
// keyword, builtin or assignment first, a program not on PATH).
std::optional<ChildCommand> DirectCommand(std::string_view line, const plat::ChildEnv& env);

// Runs the interpreter with the argument text and waits for it. The result is
// the child's exit code (-1 when it could not be started); callers of the
// DOS program ignored it.
int SpawnProgram(std::string_view interpreter, std::string_view argText, const plat::ChildEnv& env = {});
// SpawnProgram(interpreter, "/C " + commandLine); env is given to the child on
// top of DUV's environment.
int RunCommand(std::string_view interpreter, std::string_view commandLine, const plat::ChildEnv& env = {});
// The interactive shell of ALT-J and the menus: the screen saved, "Type
// "EXIT" to return to DUV." on a cleared screen, the shell, the screen put
// back. With ShellToFilePath the shell starts in the area path and DUV goes
// back to the start directory afterwards; a failing change of directory
// throws plat::IoError.
void DosShell(std::string_view interpreter, std::string_view startDir, std::string_view areaPath);
