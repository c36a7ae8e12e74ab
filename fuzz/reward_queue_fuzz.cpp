// DUV.UOP reader: any bytes give whole records with bounded names, and a
// record read back encodes to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/reward_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const RewardQueue q = ParseRewardQueue(bytes);
  if (q.records.size() * kRewardRecordSize + q.partialBytes != size) std::abort();
  for (const RewardRecord& r : q.records) {
    if (r.UserName.size() > kRewardUserNameMax || r.FileName.size() > kRewardFileNameMax) std::abort();
    if (DecodeRewardRecord(EncodeRewardRecord(r)) != r) std::abort();
  }
  return 0;
}
