// The terminal's key decoder on any byte stream, as the back end feeds it:
// every call makes progress and never claims more bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/keys.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool utf8 = data[0] & 1;
  std::string pending(fuzz::AsText(data + 1, size - 1));
  while (!pending.empty()) {
    plat::DecodeResult r = plat::DecodeKey(pending, utf8, false);
    if (r.status == plat::DecodeStatus::NeedMore) r = plat::DecodeKey(pending, utf8, true);
    FUZZ_CHECK(r.status != plat::DecodeStatus::NeedMore);  // a timeout always decides
    FUZZ_CHECK(r.used <= pending.size());
    pending.erase(0, r.used == 0 ? 1 : r.used);
  }
  return 0;
}
