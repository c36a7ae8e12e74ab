/*
 * Cuts the last name off the target of /proc/self/exe to get the program's directory.
 */
#include "platform/self.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace plat {
std::string ExecutableDirectory() {
  char buf[PATH_MAX];
  // readlink writes no terminating NUL; n gives the length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace plat
