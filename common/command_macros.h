// The macros of the command lines that DUV.CFG gives viewers, archivers and
// the CTRL-F keys: ~p area path, ~f file name, ~e extension, ~i a parameter
// the sysop types, ~~ a tilde, ~* pause after the run, ~! re-read the area's
// files after the run; "~" before any other character stays as written.
//
// The lines run under a POSIX shell, and file names come from uploaders: a
// name such as "$(X).ZIP" must never become shell code. So the values are not
// written into the line. The child gets them as the environment variables
// below, and each macro becomes a reference to its variable, quoted for the
// place where it stands: "${DUV_NAME}" outside quotes, ${DUV_NAME} inside
// double quotes, '"${DUV_NAME}"' inside single quotes. What ~i inserts is the
// sysop's own text and goes in as typed.
//
// DOS lines separate paths with "\": one written after ~p, or directly before
// ~p, ~f or ~e (as in "list ~p\~f.~e"), becomes "/". A "." written right
// before ~e goes with an empty extension, so "~f.~e" names "README".
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr char kMacroPathVar[] = "DUV_PATH";
inline constexpr char kMacroNameVar[] = "DUV_NAME";
inline constexpr char kMacroExtVar[] = "DUV_EXT";
// The longest command line: the values written out in place of the macros
// may not make it longer.
inline constexpr size_t kMaxCommandLine = 255;

struct CommandMacroValues {
  std::string path;  // ~p: host path of the area's directory, no trailing "/"
  std::string name;  // ~f: file name without dot and extension
  std::string ext;   // ~e: extension without dot
};

enum class MacroRefusal {
  None,
  TooLong,      // the line with its values would exceed kMaxCommandLine
  DashFirst,    // a value that begins with "-" would begin a word (an option)
  Unplaceable,  // a macro right after an escaping "\" of ~i's text
  NulInValue,   // a value the environment cannot carry
};

struct ExpandedCommand {
  std::string line;  // for "sh -c"
  // The variables the line refers to; given to the child.
  std::vector<std::pair<std::string, std::string>> env;
  bool pause = false;   // "~*" in the raw line
  bool rescan = false;  // "~!" in the raw line
  MacroRefusal refusal = MacroRefusal::None;
  std::string refusedValue;  // the value that was refused, when one was
};

// Called once per ~i: the typed text, or nullopt when the sysop left the
// input with ESC (nothing is inserted and the command still runs).
using AskParameter = std::function<std::optional<std::string>()>;

ExpandedCommand ExpandCommandLine(std::string_view raw, const CommandMacroValues& values,
                                  const AskParameter& askParameter);
