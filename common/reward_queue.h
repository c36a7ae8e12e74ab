// DUV.UOP: the queue of rewards and punishments that DUV appends to and the
// BBS extension applies at the uploader's next logon. A plain sequence of
// 54-byte records, no header; an incomplete record at the end is dropped.
//
// Everyone who changes the queue holds the lock on DUVUOP.LCK in the same
// directory first. The lock file is never replaced; the queue is (the
// extension renames a rewritten copy over it), so an append made while the
// lock is held can never land in a file that is about to be replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Record layout.
inline constexpr size_t kRewardRecordSize = 54;
inline constexpr size_t kRewardUserNameOffset = 0;
inline constexpr size_t kRewardUserNameField = 36;
inline constexpr size_t kRewardUserNameMax = 25;
inline constexpr size_t kRewardFileNameOffset = 36;
inline constexpr size_t kRewardFileNameField = 13;
inline constexpr size_t kRewardFileNameMax = 12;
inline constexpr size_t kRewardActionOffset = 49;
inline constexpr size_t kRewardAmountOffset = 50;

// Action codes: even rewards, odd punishes.
enum RewardAction : uint8_t {
  kRewardMessage = 0,
  kPunishMessage = 1,
  kRewardTime = 2,
  kPunishTime = 3,
  kRewardKBytes = 4,
  kPunishKBytes = 5,
  kRewardLevel = 6,
  kPunishLevel = 7,
  kRewardCredits = 8,
  kPunishCredits = 9,
};
inline constexpr int kRewardActionCount = 10;

// Base name of the text screen (and of the INI position keys) of an action
// code 0..9; empty for any other code.
std::string_view RewardBaseName(int action);

struct RewardRecord {
  std::string UserName;  // 25
  std::string FileName;  // 12, "NAME.EXT", for the screen and the log
  uint8_t Action = 0;
  int32_t Amount = 0;
  bool operator==(const RewardRecord&) const = default;
};

// The 54 bytes of a record: names cut to their maximum, zeros after them.
std::string EncodeRewardRecord(const RewardRecord& r);
// The first 54 bytes of rec (shorter input reads as zeros).
RewardRecord DecodeRewardRecord(std::string_view rec);

struct RewardQueue {
  std::vector<RewardRecord> records;  // file order
  size_t partialBytes = 0;            // length of an incomplete last record
};
RewardQueue ParseRewardQueue(std::string_view bytes);

// File names in the DUVPath directory (which ends with a backslash).
inline constexpr std::string_view kRewardQueueName = "DUV.UOP";
inline constexpr std::string_view kRewardLockName = "DUVUOP.LCK";
std::string RewardQueuePath(std::string_view duvPath);
std::string RewardLockPath(std::string_view duvPath);

// How long a writer waits for the lock: attempts and the pause between them.
inline constexpr int kRewardLockAttempts = 50;
inline constexpr int kRewardLockPauseMs = 100;

enum class AppendResult { Written, LockBusy, Failed };
struct AppendOutcome {
  AppendResult result = AppendResult::Failed;
  std::string error;  // what failed, for Failed
};
// Appends one record under the lock and syncs it to the disk before saying
// Written. The queue is opened or created, never truncated; when its length
// is not a whole number of records the new record replaces the incomplete
// tail. pause(ms) waits between lock attempts.
AppendOutcome AppendRewardRecord(std::string_view duvPath, const RewardRecord& r,
                                 const std::function<void(int)>& pause);
