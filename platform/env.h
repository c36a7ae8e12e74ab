#pragma once

#include <string>

namespace plat {
// Value of an environment variable; empty when it is missing.
std::string GetEnv(const char* name);
}  // namespace plat
