/*
 * Turns rewards and punishments into fixed-size binary records and back, and appends them to a
 * queue file that other programs also change. Encoding and decoding use the same offset constants,
 * so what one writes the other can read. Appending takes the lock first, finds the end of the last
 * whole record, writes one encoded record there and reports success only after the sync and close
 * have gone through.
 */
#include "common/reward_queue.h"

#include <array>

#include "common/binfield.h"
#include "common/textutil.h"
#include "platform/dosfs.h"
#include "platform/lockfile.h"

std::string_view RewardBaseName(int action) {
  static constexpr std::array<std::string_view, kRewardActionCount> kNames = {
      "DUVMSGRE", "DUVMSGPU", "DUVTIMRE", "DUVTIMPU", "DUVKBRE",
      "DUVKBPU",  "DUVLEVRE", "DUVLEVPU", "DUVCRERE", "DUVCREPU"};
  // A record's action byte can hold up to 255, so the range is checked before it indexes the
  // table.
  if (action < 0 || action >= kRewardActionCount) return {};
  return kNames[static_cast<size_t>(action)];
}

std::string EncodeRewardRecord(const RewardRecord& r) {
  std::string rec(kRewardRecordSize, '\0');
  PutZString(rec, kRewardUserNameOffset, kRewardUserNameField, CutString(r.UserName, kRewardUserNameMax));
  PutZString(rec, kRewardFileNameOffset, kRewardFileNameField, CutString(r.FileName, kRewardFileNameMax));
  PutU8(rec, kRewardActionOffset, r.Action);
  PutU32(rec, kRewardAmountOffset, static_cast<uint32_t>(r.Amount));
  return rec;
}

RewardRecord DecodeRewardRecord(std::string_view rec) {
  RewardRecord r;
  r.UserName = CutString(GetZString(rec, kRewardUserNameOffset, kRewardUserNameField), kRewardUserNameMax);
  r.FileName = CutString(GetZString(rec, kRewardFileNameOffset, kRewardFileNameField), kRewardFileNameMax);
  r.Action = GetU8(rec, kRewardActionOffset);
  r.Amount = static_cast<int32_t>(GetU32(rec, kRewardAmountOffset));
  return r;
}

RewardQueue ParseRewardQueue(std::string_view bytes) {
  RewardQueue q;
  const size_t whole = bytes.size() / kRewardRecordSize;
  q.records.reserve(whole);
  for (size_t i = 0; i < whole; ++i)
    q.records.push_back(DecodeRewardRecord(bytes.substr(i * kRewardRecordSize, kRewardRecordSize)));
  // For 120 bytes there are two whole records (108 bytes) and 12 partial bytes, which are counted
  // but not decoded.
  q.partialBytes = bytes.size() % kRewardRecordSize;
  return q;
}

std::string RewardQueuePath(std::string_view duvPath) {
  return std::string(duvPath) + std::string(kRewardQueueName);
}

std::string RewardLockPath(std::string_view duvPath) {
  return std::string(duvPath) + std::string(kRewardLockName);
}

AppendOutcome AppendRewardRecord(std::string_view duvPath, const RewardRecord& r,
                                 const std::function<void(int)>& pause) {
  const std::string queuePath = RewardQueuePath(duvPath);
  // Declared outside the try block, so it outlives the queue file and is destroyed after it on
  // each way out.
  plat::LockFile lock;
  switch (lock.Lock(RewardLockPath(duvPath), kRewardLockAttempts, kRewardLockPauseMs, pause)) {
    case plat::LockState::Locked: break;
    case plat::LockState::Busy: return {AppendResult::LockBusy, {}};
    case plat::LockState::Unavailable:
      return {AppendResult::Failed, "Cannot open " + RewardLockPath(duvPath)};
  }
  try {
    plat::File f;
    if (!f.Open(queuePath, plat::File::Mode::OpenOrCreate))
      return {AppendResult::Failed, "Cannot open " + queuePath};
    const int64_t size = f.Size();
    // With 120 bytes on disk the write starts at 108; the 12-byte tail is shorter than a record,
    // so the new 54 bytes cover it completely.
    f.Seek(size - size % static_cast<int64_t>(kRewardRecordSize));
    f.Write(EncodeRewardRecord(r));
    f.Sync();
    f.Close();
  } catch (const plat::IoError& e) {
    return {AppendResult::Failed, e.what()};
  }
  return {AppendResult::Written, {}};
}
