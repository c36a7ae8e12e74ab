/*
 * Copies environment variables into owned strings, making a missing variable look the same as an
 * empty one.
 */
#include "platform/env.h"

#include <cstdlib>

namespace plat {
std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
}  // namespace plat
