// Reading a whole file through the host's file operations.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "duvuop/host.h"

namespace uop {
struct HostRead {
  std::string data;
  bool complete = false;  // the end of the file was reached (not a failed read)
};
// At most limit bytes; nullopt when the file cannot be opened.
std::optional<HostRead> ReadThroughHost(Host& host, std::string_view path, size_t limit);
}  // namespace uop
