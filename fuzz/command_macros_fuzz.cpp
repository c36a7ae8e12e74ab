// Command-line macros with file names from uploaders: whatever the values and
// the line hold, a value never becomes part of the shell text (it only
// travels in the environment), and refused lines are empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/command_macros.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // Fields separated by byte 1: raw line, path, name, extension, typed parameter.
  std::string fields[5];
  for (int i = 0; i < 5; ++i) {
    const size_t sep = in.find('\x01');
    fields[i] = std::string(in.substr(0, sep));
    in = sep == std::string_view::npos ? std::string_view() : in.substr(sep + 1);
  }
  // Values marked so that their text cannot come from the line itself.
  const CommandMacroValues values{"\x02P" + fields[1], "\x02N" + fields[2], "\x02E" + fields[3]};
  const ExpandedCommand cmd = ExpandCommandLine(fields[0], values, [&] { return std::optional(fields[4]); });
  if (cmd.refusal != MacroRefusal::None && !cmd.line.empty()) std::abort();
  const bool markInInput = fields[0].find('\x02') != std::string::npos ||
                           fields[4].find('\x02') != std::string::npos;
  if (!markInInput && cmd.line.find('\x02') != std::string::npos) std::abort();
  return 0;
}
