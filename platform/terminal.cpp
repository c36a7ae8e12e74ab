// The full-screen terminal back end.
#include "platform/terminal.h"

namespace plat {

std::unique_ptr<Backend> MakeTerminalBackend(int inFd, int outFd) {
  return MakePlainBackend(inFd, outFd);
}

}  // namespace plat
