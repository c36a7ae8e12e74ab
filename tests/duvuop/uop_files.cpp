/*
 * Builds the binary records and files for duvuop runs and reads user fields back, with writers and
 * readers sharing the same uop offsets.
 */
#include "tests/duvuop/uop_files.h"

#include <fstream>
#include <iterator>

#include "common/binfield.h"
#include "duvuop/host.h"

std::string UserRecordImage(const std::string& name, uint16_t level, uint32_t credits, int32_t kbytes) {
  std::string u(1000, '\0');
  PutZString(u, uop::kUserRecord.nameOffset, uop::kUserRecord.nameField, name);
  PutU16(u, uop::kUserRecord.levelOffset, level);
  PutU32(u, uop::kUserRecord.creditsOffset, credits);
  // The signed value is stored as its 32-bit pattern: -1 goes in as 0xFFFFFFFF, and UserKBytes
  // casts it back to -1.
  PutU32(u, uop::kUserRecord.kbytesOffset, static_cast<uint32_t>(kbytes));
  return u;
}
uint16_t UserLevel(const std::string& u) { return GetU16(u, uop::kUserRecord.levelOffset); }
uint32_t UserCredits(const std::string& u) { return GetU32(u, uop::kUserRecord.creditsOffset); }
int32_t UserKBytes(const std::string& u) {
  return static_cast<int32_t>(GetU32(u, uop::kUserRecord.kbytesOffset));
}

std::string LevelEntry(uint16_t level, const std::string& id) {
  std::string e(uop::kLevelEntrySize, '\0');
  PutU16(e, uop::kLevelValueOffset, level);
  PutZString(e, uop::kLevelIdOffset, uop::kLevelIdField, id);
  return e;
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so its buffer is flushed before a
  // caller can start a program on the file.
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string QueueBytes(const std::vector<RewardRecord>& records) {
  std::string bytes;
  for (const RewardRecord& r : records) bytes += EncodeRewardRecord(r);
  return bytes;
}
