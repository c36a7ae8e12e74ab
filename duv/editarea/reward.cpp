// U: who uploaded the file under the cursor (from the board's upload log),
// and a reward or punishment for that user, queued in DUV.UOP for the BBS
// extension to apply at the user's next logon.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/reward_queue.h"
#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/entry_files.h"
#include "duv/editarea/upload_log.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

// Key caps of the choice lines: "▌R▐ Reward".
std::string Choice(char key, std::string_view rest) {
  const std::string name(1, key);
  return KeyCap(name, "@X0B " + name + "@X03" + std::string(rest));
}

std::string EnterDone() { return KeyCap("ENTER", " Done "); }

// The name comes from outside: its characters are written as they are, with
// control characters shown as "?".
void WritePlain(std::string_view text) {
  for (char c : text)
    plat::Con().screen.Put(static_cast<unsigned char>(c) < 32 ? static_cast<uint8_t>('?')
                                                              : static_cast<uint8_t>(c));
}

// One key of the set, with the underline cursor while it waits.
int AskKey(std::string_view set) {
  const uint16_t old = GetCursorShape();
  SetCursorShape(kCursorUnderline);
  const int k = ReadKeyInSet(set);
  SetCursorShape(old);
  return k;
}

// A digits-only field on row 25 after the question; nullopt on ESC.
std::optional<std::string> AskNumber(std::string_view question, int column, int width, std::string initial) {
  return AskLine(question, column, initial, width, InputMode::Digits);
}

// A level from 0 to 65535; nullopt for an empty or larger number.
std::optional<int32_t> ParseLevel(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<uint16_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(v);
}

struct Decision {
  uint8_t action = 0;
  int32_t amount = 0;
};

// The amount dialog of the chosen kind; nullopt when nothing is to be queued.
// An amount out of range says why on row 25 (refused).
std::optional<Decision> AskAmount(EditAreaState& s, int key, bool punish, std::string& refused) {
  const uint8_t odd = punish ? 1 : 0;
  switch (key) {
    case 'M': return Decision{static_cast<uint8_t>(kRewardMessage + odd), 0};
    case 'T': {
      auto t = punish ? AskNumber("@X0FA@X07mount of time lost @X0F:", 23, 5,
                                  IntToStr(g_settings.DefaultPunishTime))
                      : AskNumber("@X0FA@X07mount of extra time @X0F:", 24, 5,
                                  IntToStr(g_settings.DefaultRewardTime));
      if (!t) return std::nullopt;
      const int v = StrToInt(*t);
      if (v < 1) return std::nullopt;
      return Decision{static_cast<uint8_t>(kRewardTime + odd), v};
    }
    case 'K': {
      auto k = punish ? AskNumber("@X0FA@X07mount of KBytes lost @X0F:", 25, 5,
                                  IntToStr(g_settings.DefaultPunishKBytes))
                      : AskNumber("@X0FA@X07mount of extra KBytes @X0F:", 26, 5,
                                  IntToStr(g_settings.DefaultRewardKBytes));
      if (!k) return std::nullopt;
      const int v = StrToInt(*k);
      if (v < 1) return std::nullopt;
      return Decision{static_cast<uint8_t>(kRewardKBytes + odd), v};
    }
    case 'L': {
      auto l = AskNumber("@X0FN@X07ew user level @X0F:", 18, 5, "");
      if (!l || l->empty()) return std::nullopt;
      const std::optional<int32_t> level = ParseLevel(*l);
      if (!level) {
        refused = "@X0FA@X07 user level is a number from 0 to 65535@X0F!";
        return std::nullopt;
      }
      return Decision{static_cast<uint8_t>(kRewardLevel + odd), *level};
    }
    case 'C': {
      auto c = punish ? AskNumber("@X0FT@X07ake    times normal credits", 6, 2,
                                  IntToStr(g_settings.DefaultPunishCredits))
                      : AskNumber("@X0FG@X07ive    times normal credits", 6, 2,
                                  IntToStr(g_settings.DefaultRewardCredits));
      if (!c || c->empty()) return std::nullopt;
      const int multiplier = StrToInt(*c);
      if (multiplier < (punish ? 1 : 2)) return std::nullopt;
      FileEntry& e = s.Current();
      EnsureChecked(s, e);
      // In 64 bits: a large file times 99 must not wrap into a negative amount.
      const int64_t amount = static_cast<int64_t>(e.size) * (punish ? multiplier : multiplier - 1);
      if (amount < 0 || amount > std::numeric_limits<int32_t>::max()) {
        refused = "@X0FT@X07oo many credits (over 2147483647 bytes)@X0F!";
        return std::nullopt;
      }
      return Decision{static_cast<uint8_t>(kRewardCredits + odd), static_cast<int32_t>(amount)};
    }
  }
  return std::nullopt;
}

// Queues the decision; the success line only after the record is on the disk.
void Queue(const std::string& uploader, const FileEntry& e, const Decision& d, bool punish) {
  const AppendOutcome out = AppendRewardRecord(
      g_settings.DUVPath, {uploader, e.FileName(), d.action, d.amount}, [](int ms) { plat::Delay(ms); });
  switch (out.result) {
    case AppendResult::Written: {
      ClearMessageLine();
      std::string line = "@X03";
      line += kChLine;
      line += "@X0B";
      line += kChLine;
      line += " @X0F";
      WriteColor(line);
      WritePlain(uploader);
      line = punish ? "@X07 has been punished @X0B" : "@X07 has been rewarded @X0B";
      line += kChLine;
      line += "@X03";
      line += kChLine;
      line += "  ";
      WriteColor(line);
      WaitForEnter();
      return;
    }
    case AppendResult::LockBusy:
      ShowErrorAndWait("@X0EDUV.UOP@X07 is in use by the BBS: nothing queued@X0F!");
      return;
    case AppendResult::Failed:
      ShowErrorAndWait("@X0FC@X07annot write @X0EDUV.UOP@X07: nothing queued@X0F!");
      return;
  }
}

}  // namespace

void RewardUploader(EditAreaState& s) {
  const FileEntry& e = s.Current();
  if (g_settings.UploadLog.empty() || !plat::CanOpenForRead(g_settings.UploadLog)) {
    ShowErrorAndWait("@X0FN@X07o upload log found", BeepKind::None);
    return;
  }
  ClearMessageLine();
  WriteColor("@X0FS@X07earching upload log...");
  plat::Flush();
  const std::optional<std::string> log = plat::ReadWholeFile(g_settings.UploadLog);
  if (!log) {
    ShowErrorAndWait("@X0FN@X07o upload log found", BeepKind::None);
    return;
  }
  const std::optional<std::string> uploader = FindUploader(*log, UploadLogKey(e.name, e.extension));
  if (!uploader) {
    ShowErrorAndWait("@X0FU@X07ploader not found", BeepKind::None);
    return;
  }

  ClearMessageLine();
  WriteColor("@X0FU@X07ploaded by @X0F");
  WritePlain(*uploader);
  WriteColor("@X07.  " + Choice('R', "eward  ") + Choice('P', "unish  ") + EnterDone());
  const int choice = AskKey("RrPp\r\x1b");
  if (choice == '\r' || choice == plat::kKeyEsc) return;
  const bool punish = choice == 'P' || choice == 'p';

  ClearMessageLine();
  WriteColor(std::string(punish ? "@X0FP@X07unish with @X0F: " : "@X0FR@X07eward with @X0F: ") +
             Choice('M', "essage  ") + Choice('C', "redits  ") + Choice('T', "ime  ") +
             Choice('K', "Bytes  ") + Choice('L', "evel "));
  const int kind = AskKey("MmCcTtKkLl\r\x1b");
  if (kind != '\r' && kind != plat::kKeyEsc) {
    std::string refused;
    const int upper = kind >= 'a' ? kind - ('a' - 'A') : kind;
    const std::optional<Decision> d = AskAmount(s, upper, punish, refused);
    if (d) {
      Queue(*uploader, s.Current(), *d, punish);
    } else if (!refused.empty()) {
      ShowErrorAndWait(refused, BeepKind::Error, "  ");
    }
  }
  if (punish && g_settings.KillAfterPunish) KillEntries(s);
}
