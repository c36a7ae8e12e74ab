/*
 * Gathers a file in blocks of up to 4096 bytes until the limit or an empty read.
 */
#include "duvuop/host_files.h"

#include <algorithm>

namespace uop {

std::optional<HostRead> ReadThroughHost(Host& host, std::string_view path, size_t limit) {
  const int h = host.Open(path, "rb");
  if (h < 0) return std::nullopt;
  HostRead r;
  char buf[4096];
  while (r.data.size() < limit) {
    const size_t n = host.Read(h, buf, std::min(sizeof buf, limit - r.data.size()));
    if (n == 0) break;
    r.data.append(buf, n);
  }
  // Asked before Close gives up the handle.
  r.complete = host.Eof(h);
  host.Close(h);
  return r;
}

}  // namespace uop
