// The state file a web site keeps (.duv-site): whatever the site directory
// holds, reading it never fails, and what it read writes back as the same
// state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "duv/lists/html_site.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SiteState state = ParseSiteState(text);
  const std::string again = FormatSiteState(state);
  const SiteState reread = ParseSiteState(again);
  if (FormatSiteState(reread) != again || reread.areas.size() != state.areas.size()) std::abort();
  return 0;
}
