#include "duvuop/extension.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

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

// The node's files in DUVPath.
struct Paths {
  std::string duvPath, queue, lock, journal, journalTemp, takeTemp, handBackTemp;
  Paths(const UopConfig& cfg, uint16_t node)
      : duvPath(cfg.DUVPath),
        queue(RewardQueuePath(cfg.DUVPath)),
        lock(RewardLockPath(cfg.DUVPath)),
        journal(JournalPath(cfg.DUVPath, node)),
        journalTemp(JournalTempPath(cfg.DUVPath, node)),
        takeTemp(TakeTempPath(cfg.DUVPath, node)),
        handBackTemp(HandBackTempPath(cfg.DUVPath, node)) {}
};

// Go: on to the next step; Stop: the run ends here, nothing failed; Fail: a
// write failed, logged.
enum class Step { Go, Stop, Fail };

bool Exists(Host& host, const std::string& path) { return host.FindFile(path).has_value(); }

// The name of a file in DUVPath, for the log.
std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

Step Failed(Host& host, const std::string& what) {
  host.Log(0, "DUVUOP : Cannot write %s, left for the next logon", {what});
  return Step::Fail;
}

// A whole new file, on the disk when it says true; nothing of it left when
// it says false.
bool WriteNewFile(Host& host, const std::string& path, std::string_view bytes) {
  const int h = host.Open(path, "wb");
  if (h < 0) return false;
  bool ok = bytes.empty() || host.Write(h, bytes.data(), bytes.size());
  ok = host.Close(h) && ok;
  if (!ok) host.Delete(path);
  return ok;
}

// One entry at the end of the journal, on the disk when it says true.
bool AppendEntry(Host& host, const std::string& journal, const std::string& entry) {
  const int h = host.Open(journal, "ab");
  if (h < 0) return false;
  const bool ok = host.Write(h, entry.data(), entry.size());
  return host.Close(h) && ok;
}

// A rename that reports failure may still have happened (the directory could
// not be synced afterwards): the source being gone says it did.
bool Replaced(Host& host, const std::string& from, const std::string& to) {
  return host.Rename(from, to) || !Exists(host, from);
}

struct QueueLock {
  Host& host;
  const std::string& path;
  bool held;
  QueueLock(Host& h, const std::string& p) : host(h), path(p), held(h.Lock(p)) {
    if (!held) host.Log(0, "DUVUOP : DUV.UOP is busy, left for the next logon", {});
  }
  ~QueueLock() {
    if (held) host.Unlock(path);
  }
};

// The queue's whole records; nullopt when it is missing, or could not be read
// to its end (then logged: the rest must not be lost in a rewrite).
std::optional<std::string> ReadQueue(Host& host, const Paths& p, bool& failed) {
  failed = false;
  const std::optional<HostRead> bytes = ReadThroughHost(host, p.queue, SIZE_MAX);
  if (!bytes) return std::nullopt;
  if (!bytes->complete) {
    host.Log(0, "DUVUOP : Cannot read DUV.UOP, left for the next logon", {});
    failed = true;
    return std::nullopt;
  }
  return bytes->data.substr(0, bytes->data.size() - bytes->data.size() % kRewardRecordSize);
}

// Records from index from on go back to the front of the queue (the user's
// own later ones stay behind them), and the journal goes. DUVRET.<node> is
// the new queue until it replaces DUV.UOP; the 'R' entry says the journal no
// longer holds those records once that has happened.
void HandBack(Host& host, const Paths& p, const Journal& j, size_t from) {
  QueueLock lock(host, p.lock);
  if (!lock.held) return;
  bool failed = false;
  const std::optional<std::string> queue = ReadQueue(host, p, failed);
  if (failed) return;
  std::string bytes;
  for (size_t i = from; i < j.records.size(); ++i) bytes += EncodeRewardRecord(j.records[i]);
  if (queue) bytes += *queue;
  if (!WriteNewFile(host, p.handBackTemp, bytes)) return;
  if (!AppendEntry(host, p.journal, EncodeJournalEntry(JournalEntry::HandBack))) {
    host.Delete(p.handBackTemp);
    return;
  }
  if (!Replaced(host, p.handBackTemp, p.queue)) {
    if (AppendEntry(host, p.journal, EncodeJournalEntry(JournalEntry::HandBackVoid)))
      host.Delete(p.handBackTemp);
    return;
  }
  host.Delete(p.journal);
}

// True when the record's change is in the user's state already: a run that
// ended after the write and before the mark.
bool AlreadyReached(const UserState& now, const UserState& before, const UserState& after) {
  if (after == before) return false;
  return (after.level == before.level || now.level == after.level) &&
         (after.credits == before.credits || now.credits == after.credits) &&
         (after.kbytes == before.kbytes || now.kbytes == after.kbytes) &&
         (after.minutes == before.minutes || now.minutes == after.minutes);
}

// Applies the journal's records from the first one not marked, each marked
// once its change is kept; the journal stays open for the marks. The first
// of them may have been applied by a run that ended before its mark: its
// change is looked for in the user's state.
Step ApplyJournal(Host& host, const UopConfig& cfg, const Paths& p, Journal& j, const bool& stop) {
  const int marks = host.Open(p.journal, "ab");
  if (marks < 0) return Failed(host, BaseName(p.journal));
  struct Closer {
    Host& host;
    int handle;
    ~Closer() {
      if (handle >= 0) host.Close(handle);
    }
  } closer{host, marks};
  for (size_t i = j.applied; i < j.records.size(); ++i) {
    if (stop) {
      host.Close(std::exchange(closer.handle, -1));
      HandBack(host, p, j, i);
      return Step::Stop;
    }
    const RewardRecord& r = j.records[i];
    const UserState now = CurrentState(host);
    if (!(i == j.applied && AlreadyReached(now, j.last, StateAfter(j.last, r)))) {
      switch (ApplyRecord(host, cfg, r)) {
        case ApplyResult::Applied: break;
        case ApplyResult::UserRecordFailed:
        case ApplyResult::TimeFailed: return Step::Fail;
      }
    }
    j.last = CurrentState(host);
    const std::string mark = EncodeJournalEntry(JournalEntry::Applied, static_cast<uint32_t>(i), j.last);
    if (!host.Write(marks, mark.data(), mark.size()) || !host.Sync(marks))
      return Failed(host, BaseName(p.journal));
  }
  host.Close(std::exchange(closer.handle, -1));
  host.Delete(p.journal);
  return Step::Go;
}

// Another user's journal: only that user's record can tell whether the
// record after the last mark reached it, so the journal waits for that user,
// under the user's waiting name (the node is free for its callers again), or
// at the node when that name is taken. Logged once.
Step Park(Host& host, const Paths& p, const Journal& j) {
  const std::string waiting = WaitingJournalPath(p.duvPath, j.user);
  {
    QueueLock lock(host, p.lock);
    if (lock.held && !Exists(host, waiting) && host.Rename(p.journal, waiting)) {
      if (!j.waitLogged)
        host.Log(0, "DUVUOP : Records of %s wait for their next logon", {PrintableText(j.user)});
      return Step::Go;
    }
  }
  if (!j.waitLogged) {
    host.Log(0, "DUVUOP : Records of %s wait for their next logon", {PrintableText(j.user)});
    AppendEntry(host, p.journal, EncodeJournalEntry(JournalEntry::WaitLogged));
  }
  return Step::Stop;
}

// Finishes the journal an earlier run left on this node.
Step Recover(Host& host, const UopConfig& cfg, const Paths& p, const std::string& user, const bool& stop) {
  const std::optional<HostRead> bytes = ReadThroughHost(host, p.journal, SIZE_MAX);
  if (Exists(host, p.journalTemp)) host.Delete(p.journalTemp);
  if (!bytes) {
    // Temporaries of a run that ended before it wrote a journal.
    if (Exists(host, p.takeTemp)) host.Delete(p.takeTemp);
    if (Exists(host, p.handBackTemp)) host.Delete(p.handBackTemp);
    return Step::Go;
  }
  if (!bytes->complete) {
    host.Log(0, "DUVUOP : Cannot read %s, left for the next logon", {BaseName(p.journal)});
    return Step::Fail;
  }
  if (Exists(host, p.takeTemp)) {
    // The take that wrote this journal never replaced the queue, which still
    // holds the records: the journal goes first, then the temporary.
    if (!host.Delete(p.journal)) return Failed(host, BaseName(p.journal));
    host.Delete(p.takeTemp);
    return Step::Go;
  }
  Journal j;
  if (!DecodeJournal(bytes->data, j)) {
    host.Log(0, "DUVUOP : %s is damaged, left for the sysop", {BaseName(p.journal)});
    return Step::Fail;
  }
  // A mark torn by a failed or killed write would put the next entries out of
  // step: the journal is written again without it.
  if (bytes->data.size() > j.validBytes &&
      !(WriteNewFile(host, p.journalTemp, std::string_view(bytes->data).substr(0, j.validBytes)) &&
        Replaced(host, p.journalTemp, p.journal)))
    return Failed(host, BaseName(p.journal));
  if (Exists(host, p.handBackTemp)) {
    // A hand-back that never replaced the queue: the journal keeps the records.
    if (j.handingBack && !AppendEntry(host, p.journal, EncodeJournalEntry(JournalEntry::HandBackVoid)))
      return Failed(host, BaseName(p.journal));
    j.handingBack = false;
    host.Delete(p.handBackTemp);
  }
  if (j.handingBack || j.applied == j.records.size()) {
    host.Delete(p.journal);
    return Step::Go;
  }
  if (j.user != CutString(user, kJournalUserField - 1)) return Park(host, p, j);
  return ApplyJournal(host, cfg, p, j, stop);
}

// Under the lock, so that two nodes never move journals to one name at once:
// this user's waiting journal becomes the node's. False when there is none
// (or it cannot be moved).
bool Unpark(Host& host, const Paths& p, const std::string& user) {
  const std::string waiting = WaitingJournalPath(p.duvPath, user);
  if (!Exists(host, waiting)) return false;
  QueueLock lock(host, p.lock);
  return lock.held && Exists(host, waiting) && !Exists(host, p.journal) && host.Rename(waiting, p.journal);
}

// Under the lock: all of the user's records out of the queue into a new
// journal. The rest of the queue is written to DUVTMP.<node> first: while it
// exists the journal is not in force, and renaming it over DUV.UOP puts both
// in force at once.
Step Take(Host& host, const Paths& p, const std::string& user, Journal& j) {
  QueueLock lock(host, p.lock);
  if (!lock.held) return Step::Stop;
  bool failed = false;
  const std::optional<std::string> bytes = ReadQueue(host, p, failed);
  if (!bytes) return failed ? Step::Fail : Step::Stop;
  const RewardQueue q = ParseRewardQueue(*bytes);
  std::vector<RewardRecord> mine;
  std::string rest;
  for (const RewardRecord& r : q.records) {
    if (RecordIsForUser(r.UserName, user)) mine.push_back(r);
    else rest += EncodeRewardRecord(r);
  }
  if (mine.empty()) return Step::Stop;
  if (!WriteNewFile(host, p.takeTemp, rest)) return Failed(host, "DUV.UOP");
  j = Journal{};
  j.user = user;
  j.records = std::move(mine);
  j.start = j.last = CurrentState(host);
  if (!WriteNewFile(host, p.journal, EncodeJournal(user, j.records, j.start))) {
    if (!Exists(host, p.journal)) host.Delete(p.takeTemp);
    return Failed(host, BaseName(p.journal));
  }
  if (!Replaced(host, p.takeTemp, p.queue)) {
    if (host.Delete(p.journal)) host.Delete(p.takeTemp);
    return Failed(host, "DUV.UOP");
  }
  return Step::Go;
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
  const size_t count = std::min(static_cast<size_t>(std::max(host.LevelCount(), 0)),
                                table.size() / kLevelEntrySize);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view e = table.substr(i * kLevelEntrySize, kLevelEntrySize);
    if (GetU16(e, kLevelValueOffset) == level)
      return CutString(GetZString(e, kLevelIdOffset, kLevelIdField), 5);
  }
  return "?????";
}

UserState StateAfter(const UserState& before, const RewardRecord& r) {
  UserState s = before;
  if (RewardBaseName(r.Action).empty() || !AmountFits(r.Action, r.Amount)) return s;
  switch (r.Action) {
    case kRewardTime:
    case kPunishTime: {
      const auto minutes = static_cast<int16_t>(r.Amount);
      s.minutes += r.Action == kRewardTime ? minutes : -minutes;
      break;
    }
    case kRewardKBytes:
    case kPunishKBytes:
      // Kilobytes used: a reward lowers the count, a punishment raises it.
      s.kbytes = Clamp32(r.Action == kRewardKBytes ? int64_t{s.kbytes} - r.Amount
                                                   : int64_t{s.kbytes} + r.Amount);
      break;
    case kRewardLevel:
    case kPunishLevel: s.level = static_cast<uint16_t>(r.Amount); break;
    case kRewardCredits:
    case kPunishCredits: {
      const auto units = static_cast<uint32_t>(r.Amount / 1024);
      if (r.Action == kRewardCredits)
        s.credits = s.credits > UINT32_MAX - units ? UINT32_MAX : s.credits + units;
      else s.credits = s.credits < units ? 0 : s.credits - units;
      break;
    }
    default: break;
  }
  return s;
}

UserState CurrentState(Host& host) {
  const std::string& user = host.UserRecord();
  return {GetU16(user, kUserRecord.levelOffset), GetU32(user, kUserRecord.creditsOffset),
          static_cast<int32_t>(GetU32(user, kUserRecord.kbytesOffset)), host.TimeLeft()};
}

ApplyResult ApplyRecord(Host& host, const UopConfig& cfg, const RewardRecord& r) {
  const std::string_view base = RewardBaseName(r.Action);
  if (base.empty()) return ApplyResult::Applied;
  const std::string fileName = PrintableText(r.FileName);
  if (!AmountFits(r.Action, r.Amount)) {
    host.Log(0, "DUVUOP : Record with a bad amount (%ld) for %s dropped", {r.Amount, fileName});
    return ApplyResult::Applied;
  }
  const auto pos = [&](std::string_view item) { return cfg.positions[PosIndex(base, item)]; };
  std::string& user = host.UserRecord();
  const std::string before = user;
  const UserState next = StateAfter(CurrentState(host), r);
  // The change kept by the host, or the record left for the next logon with
  // the user record as it was.
  const auto kept = [&] {
    if (host.UserChanged()) return true;
    user = before;
    host.Log(0, "DUVUOP : Cannot write the user record, left for the next logon", {});
    return false;
  };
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
      const auto minutes = static_cast<int16_t>(r.Amount);
      if (!host.AdjustTime(r.Action == kRewardTime ? minutes : static_cast<int16_t>(-minutes))) {
        host.Log(0, "DUVUOP : Cannot write the time file, left for the next logon", {});
        return ApplyResult::TimeFailed;
      }
      if (!kept()) return ApplyResult::UserRecordFailed;
      logText = r.Action == kRewardTime ? "DUVUOP : Reward time (%ld minutes) for %s"
                                        : "DUVUOP : Punish time (%ld minutes) for %s";
      break;
    }
    case kRewardKBytes:
    case kPunishKBytes: {
      PrintAt(host, pos("KB"), "%5ld", r.Amount);
      PutU32(user, kUserRecord.kbytesOffset, static_cast<uint32_t>(next.kbytes));
      if (!kept()) return ApplyResult::UserRecordFailed;
      logText = r.Action == kRewardKBytes ? "DUVUOP : Reward KB (%ld) for %s"
                                          : "DUVUOP : Punish KB (%ld) for %s";
      break;
    }
    case kRewardLevel:
    case kPunishLevel: {
      PrintAt(host, pos("level"), "%5ld", r.Amount);
      PrintAt(host, pos("ID"), "%-5.5s", LevelIdText(host, r.Amount));
      PutU16(user, kUserRecord.levelOffset, next.level);
      if (!kept()) return ApplyResult::UserRecordFailed;
      logText = r.Action == kRewardLevel ? "DUVUOP : Reward level (%ld) for %s"
                                         : "DUVUOP : Punish level (%ld) for %s";
      break;
    }
    case kRewardCredits:
    case kPunishCredits: {
      PrintAt(host, pos("bytes"), "%9ld", r.Amount);
      PutU32(user, kUserRecord.creditsOffset, next.credits);
      if (!kept()) return ApplyResult::UserRecordFailed;
      if (r.Action == kRewardCredits) {
        logText = "DUVUOP : Reward credits (%ld) for %s";
      } else {
        logged = r.Amount / 1024;
        logText = "DUVUOP : Punish credits (%ld) for %s";
      }
      break;
    }
  }
  const bool message = r.Action == kRewardMessage || r.Action == kPunishMessage;
  host.Log(0, logText, message ? FormatArgs{fileName} : FormatArgs{logged, fileName});
  host.Printf("\t", {});
  return ApplyResult::Applied;
}

bool ProcessQueue(Host& host, const UopConfig& cfg, const bool& stop) {
  if (host.UserRecord().size() < kUserRecord.minSize) return true;
  const std::string user = UserName(host);
  const Paths p(cfg, host.NodeNumber());
  Step s = Recover(host, cfg, p, user, stop);
  if (s == Step::Go && !stop && Unpark(host, p, user)) s = Recover(host, cfg, p, user, stop);
  if (s != Step::Go || stop) return s != Step::Fail;
  Journal j;
  s = Take(host, p, user, j);
  if (s == Step::Go) s = ApplyJournal(host, cfg, p, j, stop);
  return s != Step::Fail;
}

RunResult ExtensionMain(Host& host) {
  bool carrierLost = false, stopped = false, stop = false;
  // The handlers only note the event: the record being applied is finished,
  // the next one is not started.
  host.InstallHandler(kEventCarrierLost, [&] {
    carrierLost = stop = true;
    return 0;
  });
  host.InstallHandler(kEventStop, [&] {
    stopped = stop = true;
    return 0;
  });
  UopConfig cfg;
  const bool configured = LoadUopConfig(host, cfg);
  const bool written = !configured || ProcessQueue(host, cfg, stop);
  if (carrierLost) host.Log(0, "DUVUOP : Carrier lost", {});
  else if (stopped) host.Log(0, "DUVUOP : Stopped", {});
  host.RemoveHandler(kEventStop);
  host.RemoveHandler(kEventCarrierLost);
  host.End();
  if (!configured) return RunResult::ConfigError;
  return written ? RunResult::Done : RunResult::WriteFailed;
}

}  // namespace uop
