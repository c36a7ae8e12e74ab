// The duvuop program: one logon on the file host, or the queue listed.
//   duvuop --user-record FILE [--levels FILE] [--node N] [--dir DIR]
//          [--screens DIR] [--log FILE] [--time-file FILE] [--carrier-lost-after K]
//   duvuop --list [--dir DIR]
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace uop {
// Exit code: 0, 1 after a configuration error or a bad command line, 2 after
// an unknown option, 3 when a record could not be applied (it waits for the
// next logon).
int RunDuvuop(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}  // namespace uop
