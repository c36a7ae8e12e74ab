#include <string>
#include <vector>

#include "duv/startup/startup.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

int main(int argc, char** argv) {
  plat::UseTerminalBackend();
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = 1;
  try {
    code = RunDuv(args);
    plat::LeaveFullScreen(true);
  } catch (const plat::IoError& e) {
    // Where DOS would have ended the program with a run-time I/O error.
    plat::LeaveFullScreen(false);
    SetTextAttr(0x07);
    WriteColorLn(std::string("Error : ") + e.what());
    code = 1;
  }
  plat::Flush();
  return code;
}
