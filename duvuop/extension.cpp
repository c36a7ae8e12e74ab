/*
 * Applies the queued records of the user on line. ExtensionMain loads the configuration and lets
 * ProcessQueue alternate between two steps: TakeNextRecord removes one record from the queue file
 * under the lock, and ApplyRecord then changes the host's user record with the lock already
 * released. That order must stay, because a record applied before its removal could be applied
 * again after a failed rewrite. The carrier flag lives in ExtensionMain, is set by the handler and
 * is read between records.
 */
#include "duvuop/extension.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/binfield.h"
#include "common/textutil.h"
#include "duvuop/host_files.h"

namespace uop {
namespace {

constexpr int32_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// Amounts an action can carry; anything else is a damaged or forged record.
bool AmountFits(uint8_t action, int32_t amount) {
  // The limits follow from where the amount goes: AdjustTime takes 16 signed bits and the level
  // field 16 unsigned ones. Negative amounts are refused so that a reward cannot act as a
  // punishment or the reverse. Messages do not use their amount.
  switch (action) {
    case kRewardMessage:
    case kPunishMessage: return true;
    case kRewardTime:
    case kPunishTime: return amount >= 1 && amount <= std::numeric_limits<int16_t>::max();
    case kRewardKBytes:
    case kPunishKBytes: return amount >= 1;
    case kRewardLevel:
    case kPunishLevel: return amount >= 0 && amount <= std::numeric_limits<uint16_t>::max();
    default: return amount >= 0;  // credits, in bytes
  }
}

// Index of a position in UopConfig::positions.
size_t PosIndex(std::string_view base, std::string_view item) {
  // A pair that is not in kPositionKeys gets index 0, the place of the DUVMSGRE file name, so a
  // new item in ApplyRecord needs its own row in that table.
  for (size_t i = 0; i < kUopPositionCount; ++i)
    if (kPositionKeys[i].base == base && kPositionKeys[i].item == item) return i;
  return 0;
}

void PrintAt(Host& host, const ScreenPos& p, std::string_view format, const FormatArg& value) {
  host.GotoXY(p.x, p.y);
  host.SetColor(p.color);
  host.Printf(format, {value});
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kMaxInt32));
}

// NoneLeft means that nothing in the queue is for this user; Stopped means that the lock, the read
// or the rewrite failed and the queue was left for later. ProcessQueue ends on both.
enum class Take { Taken, NoneLeft, Stopped };

// Under the lock: the first record of the user is cut out of the queue and
// returned in r.
Take TakeNextRecord(Host& host, const UopConfig& cfg, const std::string& user, RewardRecord& r) {
  const std::string queuePath = RewardQueuePath(cfg.DUVPath);
  // The node number keeps the temporary files of several nodes apart, as in "DUVTMP.3". DUVPath
  // has to end in a separator here.
  const std::string tempPath = cfg.DUVPath + "DUVTMP." + std::to_string(host.NodeNumber());
  const std::string lockPath = RewardLockPath(cfg.DUVPath);
  if (!host.Lock(lockPath)) {
    host.Log(0, "DUVUOP : DUV.UOP is busy, left for the next logon", {});
    return Take::Stopped;
  }
  // Releases the lock on each return below. It refers to lockPath, which is declared earlier and
  // so outlives it.
  struct Unlock {
    Host& h;
    const std::string& p;
    ~Unlock() { h.Unlock(p); }
  } unlock{host, lockPath};

  const std::optional<HostRead> bytes = ReadThroughHost(host, queuePath, SIZE_MAX);
  if (!bytes) return Take::NoneLeft;
  // A read that failed half-way must not pass for the whole queue: the rest
  // would be lost in the rewrite.
  if (!bytes->complete) {
    host.Log(0, "DUVUOP : Cannot read DUV.UOP, left for the next logon", {});
    return Take::Stopped;
  }
  const RewardQueue q = ParseRewardQueue(bytes->data);
  // The first match is taken, so a user's records are applied in queue order.
  const auto it = std::find_if(q.records.begin(), q.records.end(),
                               [&](const RewardRecord& x) { return RecordIsForUser(x.UserName, user); });
  if (it == q.records.end()) return Take::NoneLeft;

  std::string rest;
  // The record is left out by its position and not by its value, so an identical second one stays
  // queued and is applied in its own turn.
  for (auto i = q.records.begin(); i != q.records.end(); ++i)
    if (i != it) rest += EncodeRewardRecord(*i);
  const int h = host.Open(tempPath, "wb");
  bool ok = h >= 0;
  if (ok) {
    // When the last record is taken, the queue becomes an empty file. Close is called before ok is
    // looked at, so the handle is closed even after a failed write, and the rename happens only
    // when both succeeded.
    ok = rest.empty() || host.Write(h, rest.data(), rest.size());
    ok = host.Close(h) && ok;
    ok = ok && host.Rename(tempPath, queuePath);
    if (!ok) host.Delete(tempPath);
  }
  if (!ok) {
    host.Log(0, "DUVUOP : Cannot rewrite DUV.UOP, left for the next logon", {});
    return Take::Stopped;
  }
  // Set only once the shortened queue is in place; with any other result the caller's r is
  // unchanged.
  r = *it;
  return Take::Taken;
}

}  // namespace

// The cast matters where char is signed: bytes from 128 up would compare as negative and be
// replaced, although they are to pass through.
std::string PrintableText(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return out;
}

std::string UserName(Host& host) {
  return GetZString(host.UserRecord(), kUserRecord.nameOffset, kUserRecord.nameField);
}

bool RecordIsForUser(std::string_view recordName, std::string_view userName) {
  // A record without a name (an upload log line without one) is nobody's.
  if (userName.empty()) return false;
  // A record name of full length may have been cut, so it is compared with the same stretch of the
  // user's name. A shorter one has to match whole: "ANN" is not "ANNA".
  if (recordName.size() == kRewardUserNameMax) return userName.substr(0, kRewardUserNameMax) == recordName;
  return recordName == userName;
}

std::string LevelIdText(Host& host, int level) {
  const std::string_view table = host.LevelTable();
  // The smaller of the host's count and the whole entries in the table bounds the loop. A negative
  // count becomes 0 before the cast, which would otherwise make it huge.
  const size_t count = std::min(static_cast<size_t>(std::max(host.LevelCount(), 0)),
                                table.size() / kLevelEntrySize);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view e = table.substr(i * kLevelEntrySize, kLevelEntrySize);
    if (GetU16(e, kLevelValueOffset) == level) return CutString(GetZString(e, kLevelIdOffset, kLevelIdField), 5);
  }
  return "?????";
}

// Both checks come before any output or change. The record has already left the queue, so one
// refused here is gone for good.
void ApplyRecord(Host& host, const UopConfig& cfg, const RewardRecord& r) {
  const std::string_view base = RewardBaseName(r.Action);
  if (base.empty()) return;
  const std::string fileName = PrintableText(r.FileName);
  if (!AmountFits(r.Action, r.Amount)) {
    host.Log(0, "DUVUOP : Record with a bad amount (%ld) for %s dropped", {r.Amount, fileName});
    return;
  }
  const auto pos = [&](std::string_view item) { return cfg.positions[PosIndex(base, item)]; };
  // A reference into the host's own record: the Put calls edit it in place, and UserChanged has to
  // follow for the host to save it.
  std::string& user = host.UserRecord();
  int32_t logged = r.Amount;

  host.ShowTextScreen(base);
  PrintAt(host, pos("fn"), "%s", fileName);
  const char* logText = "";
  switch (r.Action) {
    case kRewardMessage: logText = "DUVUOP : Reward message for %s"; break;
    case kPunishMessage: logText = "DUVUOP : Punish message for %s"; break;
    case kRewardTime:
    case kPunishTime: {
      PrintAt(host, pos("min"), "%3ld", r.Amount);
      // AmountFits has limited the amount to 1 to 32767, so neither the cast nor the negation can
      // overflow.
      const auto minutes = static_cast<int16_t>(r.Amount);
      host.AdjustTime(r.Action == kRewardTime ? minutes : static_cast<int16_t>(-minutes));
      host.UserChanged();
      logText = r.Action == kRewardTime ? "DUVUOP : Reward time (%ld minutes) for %s"
                                        : "DUVUOP : Punish time (%ld minutes) for %s";
      break;
    }
    case kRewardKBytes:
    case kPunishKBytes: {
      PrintAt(host, pos("KB"), "%5ld", r.Amount);
      // Kilobytes used: a reward lowers the count, a punishment raises it.
      const int64_t kb = static_cast<int32_t>(GetU32(user, kUserRecord.kbytesOffset));
      // Worked out in 64 bits and then clamped, so the sum cannot wrap. The count may go below
      // zero: 100 used and a reward of 300 store -200, which is read back as signed.
      const int64_t next = r.Action == kRewardKBytes ? kb - r.Amount : kb + r.Amount;
      PutU32(user, kUserRecord.kbytesOffset, static_cast<uint32_t>(Clamp32(next)));
      host.UserChanged();
      logText = r.Action == kRewardKBytes ? "DUVUOP : Reward KB (%ld) for %s" : "DUVUOP : Punish KB (%ld) for %s";
      break;
    }
    case kRewardLevel:
    case kPunishLevel: {
      PrintAt(host, pos("level"), "%5ld", r.Amount);
      PrintAt(host, pos("ID"), "%-5.5s", LevelIdText(host, r.Amount));
      // The amount is the new level itself and not a difference, so reward and punishment store it
      // alike.
      PutU16(user, kUserRecord.levelOffset, static_cast<uint16_t>(r.Amount));
      host.UserChanged();
      logText = r.Action == kRewardLevel ? "DUVUOP : Reward level (%ld) for %s"
                                         : "DUVUOP : Punish level (%ld) for %s";
      break;
    }
    case kRewardCredits:
    case kPunishCredits: {
      PrintAt(host, pos("bytes"), "%9ld", r.Amount);
      const uint32_t credits = GetU32(user, kUserRecord.creditsOffset);
      // Credits are kept in units of 1024 bytes and the remainder is dropped: 5000 bytes are 4
      // units, 1000 bytes none.
      const auto units = static_cast<uint32_t>(r.Amount / 1024);
      uint32_t next;
      if (r.Action == kRewardCredits) {
        // Tested by subtraction, since credits + units could wrap before a comparison. The balance
        // stops at UINT32_MAX here and at 0 below.
        next = credits > UINT32_MAX - units ? UINT32_MAX : credits + units;
        logText = "DUVUOP : Reward credits (%ld) for %s";
      } else {
        next = credits < units ? 0 : credits - units;
        logged = static_cast<int32_t>(units);
        logText = "DUVUOP : Punish credits (%ld) for %s";
      }
      PutU32(user, kUserRecord.creditsOffset, next);
      host.UserChanged();
      break;
    }
  }
  const bool message = r.Action == kRewardMessage || r.Action == kPunishMessage;
  // The message formats have a single %s, so the amount must be left out of their arguments.
  host.Log(0, logText, message ? FormatArgs{fileName} : FormatArgs{logged, fileName});
  // FileHost counts applied records by this exact format, so it has to stay the last output of a
  // record.
  host.Printf("\t", {});
}

void ProcessQueue(Host& host, const UopConfig& cfg, const bool& carrierLost) {
  // The fixed offsets used from here on need a record of at least this size.
  if (host.UserRecord().size() < kUserRecord.minSize) return;
  const std::string user = UserName(host);
  RewardRecord r;
  // carrierLost is a reference because the handler sets it during host calls; a copy would never
  // change. It is tested only here, so a record already taken is still applied.
  while (!carrierLost) {
    if (TakeNextRecord(host, cfg, user, r) != Take::Taken) break;
    ApplyRecord(host, cfg, r);
  }
}

RunResult ExtensionMain(Host& host) {
  bool carrierLost = false;
  // The handler only notes the loss: the record being applied is finished,
  // the next one is not started.
  host.InstallHandler(kEventCarrierLost, [&carrierLost] {
    carrierLost = true;
    return 0;
  });
  UopConfig cfg;
  const bool configured = LoadUopConfig(host, cfg);
  if (configured) ProcessQueue(host, cfg, carrierLost);
  if (carrierLost) host.Log(0, "DUVUOP : Carrier lost", {});
  // The handler refers to the local carrierLost, so it has to be removed before this function
  // returns.
  host.RemoveHandler(kEventCarrierLost);
  host.End();
  return configured ? RunResult::Done : RunResult::ConfigError;
}

}  // namespace uop
