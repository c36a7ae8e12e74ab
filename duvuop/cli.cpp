/*
 * Turns a command line into one run of the extension or a listing of the queue. The arguments are
 * parsed against one option table, help and version are answered at once, and the remaining
 * options fill a FileHostOptions from which the FileHost is built. From there control goes either
 * to the listing, which needs no user record, or through the host's Load to ExtensionMain. Each
 * path ends in the process exit code.
 */
#include "duvuop/cli.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <optional>

#include "common/reward_queue.h"
#include "common/textutil.h"
#include "common/version.h"
#include "duvuop/extension.h"
#include "duvuop/file_host.h"
#include "platform/dosfs.h"
#include "platform/options.h"

namespace uop {
namespace {

// Each value is the position of its option in kOptions, and RunDuvuop switches on that position.
// An option added or moved in one list must be added or moved in the other.
enum {
  kOptUserRecord,
  kOptLevels,
  kOptNode,
  kOptDir,
  kOptScreens,
  kOptLog,
  kOptTimeFile,
  kOptCarrierLostAfter,
  kOptList,
  kOptHelp,
  kOptVersion
};
constexpr std::array<plat::OptionSpec, 11> kOptions = {{
    {"user-record", 0, "FILE", "the caller's binary user record (written back)"},
    {"levels", 0, "FILE", "the board's table of 28-byte level entries"},
    {"node", 0, "N", "node number, 0-65535 (temporary file DUVTMP.N)"},
    {"dir", 0, "DIR", "holds DUVUOP.INI (default: current directory)"},
    {"screens", 0, "DIR", "the directory of the text screens"},
    {"log", 0, "FILE", "log lines go here (default: standard error)"},
    {"time-file", 0, "FILE", "minutes left of the call, adjusted in place"},
    {"carrier-lost-after", 0, "K", "hang up after K applied records"},
    {"list", 0, nullptr, "print the queue instead of applying it"},
    {"help", 'h', nullptr, "print this help and exit"},
    {"version", 0, nullptr, "print the name and version and exit"},
}};

constexpr const char* kUsage =
    "Usage: duvuop --user-record FILE [--levels FILE] [--node N] [--dir DIR]\n"
    "              [--screens DIR] [--log FILE] [--time-file FILE]\n"
    "              [--carrier-lost-after K]\n"
    "       duvuop --list [--dir DIR]\n"
    "       duvuop --help | --version\n";

// Exit code of an option that is not in the table: the usage went to err.
constexpr int kExitUnknownOption = 2;
// A record could not be applied (a write failed); it waits for the next logon.
constexpr int kExitLeftForNextLogon = 3;

// The whole text must be one decimal number: "12x" stops the conversion at the x and is refused,
// as are an empty string, a leading "+" and a value too large for int. Both limits are inclusive.
std::optional<int> Number(const std::string& s, int min, int max) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return std::nullopt;
  return v;
}

// The words stand in the order of the action codes. A code past the table still gets a text, such
// as "action 200", so a record with an unknown action shows up in the listing.
std::string ActionWord(int action) {
  static constexpr std::array<const char*, kRewardActionCount> kWords = {
      "reward message", "punish message", "reward time",  "punish time",    "reward KBytes",
      "punish KBytes",  "reward level",   "punish level", "reward credits", "punish credits"};
  if (action < kRewardActionCount) return kWords[static_cast<size_t>(action)];
  return "action " + std::to_string(action);
}

// Loads the configuration first, because the queue's directory is known only from DUVPath. The
// queue is only read here, without taking its lock.
int ListQueue(FileHost& host, std::ostream& out) {
  UopConfig cfg;
  if (!LoadUopConfig(host, cfg)) return 1;
  const std::string path = RewardQueuePath(cfg.DUVPath);
  // The path comes from DUVUOP.INI: its control bytes are shown as "?".
  const std::string shown = PrintableText(path);
  plat::File f;
  if (!f.Open(path, plat::File::Mode::Read)) {
    const int err = f.OpenError();
    // A queue that is not there counts as an empty one and ends with 0; any other open error ends
    // with 1.
    if (err == ENOENT || err == ENOTDIR) {
      out << "No queue: " << shown << " does not exist.\n";
      return 0;
    }
    out << "No queue: " << shown << ": " << plat::OpenErrorText(err) << ".\n";
    return 1;
  }
  std::string bytes;
  char buf[16384];
  while (const size_t n = f.Read(buf, sizeof buf)) bytes.append(buf, n);
  const RewardQueue q = ParseRewardQueue(bytes);
  // Names come from the queue file as raw bytes, so control characters are replaced before they
  // reach the terminal.
  for (const RewardRecord& r : q.records)
    out << PadRight(PrintableText(r.UserName), ' ', 25) << "  "
        << PadRight(PrintableText(r.FileName), ' ', 12) << "  " << PadRight(ActionWord(r.Action), ' ', 16)
        << "  " << r.Amount << '\n';
  out << q.records.size() << (q.records.size() == 1 ? " record" : " records") << " in " << shown << ".\n";
  if (q.partialBytes)
    out << "An incomplete record of " << q.partialBytes << " bytes at the end is ignored.\n";
  return 0;
}

}  // namespace

int RunDuvuop(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const plat::ParsedOptions parsed = plat::ParseOptions(args, kOptions);
  // Exit code 2 is kept for an option missing from the table; other usage errors give 1.
  const auto usageError = [&](const std::string& what) {
    err << "duvuop: " << what << "\n" << kUsage;
    return parsed.unknownOption ? kExitUnknownOption : 1;
  };
  if (!parsed.error.empty()) return usageError(parsed.error);
  if (!parsed.operands.empty()) return usageError("unexpected argument " + parsed.operands.front());
  if (parsed.Has(kOptHelp)) {
    out << kUsage
        << "\nOne run is one logon of the caller in the user record: the rewards and\n"
           "punishments queued for them in DUV.UOP are applied and taken out of the queue.\n"
           "\nOptions:\n"
        << plat::OptionHelp(kOptions) << "\nSee duvuop(1).\n";
    return 0;
  }
  if (parsed.Has(kOptVersion)) {
    out << "duvuop " << kDuvVersion << "\n";
    return 0;
  }
  FileHostOptions opt;
  bool list = false;
  for (const plat::OptionUse& use : parsed.options) {
    const std::string& v = use.value;
    std::optional<int> n;
    switch (use.index) {
      case kOptUserRecord: opt.userRecord = v; break;
      case kOptLevels: opt.levels = v; break;
      case kOptDir: opt.dir = v; break;
      case kOptScreens: opt.screens = v; break;
      case kOptLog: opt.log = v; break;
      case kOptTimeFile: opt.timeFile = v; break;
      case kOptList: list = true; break;
      case kOptNode:
        // The range check makes the cast to 16 bits below lossless.
        if (!(n = Number(v, 0, 65535))) return usageError("bad node number " + v);
        opt.node = static_cast<uint16_t>(*n);
        break;
      case kOptCarrierLostAfter:
        if (!(n = Number(v, 0, 1 << 30))) return usageError("bad count " + v);
        opt.carrierLostAfter = *n;
        break;
      // Help and version have already returned before this loop.
      default: break;
    }
  }
  if (list) {
    if (!opt.userRecord.empty()) {
      err << "duvuop: --list takes only --dir\n" << kUsage;
      return 1;
    }
    // Load is not called, since the listing uses no caller data.
    FileHost host(opt, out, err);
    return ListQueue(host, out);
  }
  if (opt.userRecord.empty()) {
    err << "duvuop: --user-record is needed\n" << kUsage;
    return 1;
  }
  FileHost host(opt, out, err);
  std::string error;
  if (!host.Load(error)) {
    err << "duvuop: " << error << "\n";
    return 1;
  }
  // Done also covers a run cut short by a lost carrier or a busy queue, so those exit with 0 too.
  // Only a failed write or an unreadable queue or journal reaches the return below.
  switch (ExtensionMain(host)) {
    case RunResult::Done: return 0;
    case RunResult::ConfigError: return 1;
    case RunResult::WriteFailed: break;
  }
  return kExitLeftForNextLogon;
}

}  // namespace uop
