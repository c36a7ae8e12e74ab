#pragma once

#include <string>

namespace plat {
// Host directory of the running executable (no trailing separator).
std::string ExecutableDirectory();
}  // namespace plat
