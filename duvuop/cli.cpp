#include "duvuop/cli.h"

#include <array>
#include <charconv>
#include <optional>

#include "common/reward_queue.h"
#include "common/textutil.h"
#include "duvuop/extension.h"
#include "duvuop/file_host.h"
#include "platform/dosfs.h"

namespace uop {
namespace {

constexpr const char* kUsage =
    "Usage: duvuop --user-record FILE [--levels FILE] [--node N] [--dir DIR]\n"
    "              [--screens DIR] [--log FILE] [--time-file FILE] [--carrier-lost-after K]\n"
    "       duvuop --list [--dir DIR]\n";

std::optional<int> Number(const std::string& s, int min, int max) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return std::nullopt;
  return v;
}

std::string ActionWord(int action) {
  static constexpr std::array<const char*, kRewardActionCount> kWords = {
      "reward message", "punish message", "reward time",  "punish time",    "reward KBytes",
      "punish KBytes",  "reward level",   "punish level", "reward credits", "punish credits"};
  if (action < kRewardActionCount) return kWords[static_cast<size_t>(action)];
  return "action " + std::to_string(action);
}

int ListQueue(FileHost& host, std::ostream& out) {
  UopConfig cfg;
  if (!LoadUopConfig(host, cfg)) return 1;
  const std::string path = RewardQueuePath(cfg.DUVPath);
  const auto bytes = plat::ReadWholeFile(path);
  if (!bytes) {
    out << "No queue: " << path << " does not exist.\n";
    return 0;
  }
  const RewardQueue q = ParseRewardQueue(*bytes);
  for (const RewardRecord& r : q.records)
    out << PadRight(PrintableText(r.UserName), ' ', 25) << "  " << PadRight(PrintableText(r.FileName), ' ', 12)
        << "  " << PadRight(ActionWord(r.Action), ' ', 16) << "  " << r.Amount << '\n';
  out << q.records.size() << (q.records.size() == 1 ? " record" : " records") << " in " << path << ".\n";
  if (q.partialBytes)
    out << "An incomplete record of " << q.partialBytes << " bytes at the end is ignored.\n";
  return 0;
}

}  // namespace

int RunDuvuop(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  FileHostOptions opt;
  bool list = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--list") {
      list = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      err << "duvuop: " << a << (a.rfind("--", 0) == 0 ? " needs a value" : ": unknown argument") << "\n"
          << kUsage;
      return 1;
    }
    const std::string& v = args[++i];
    std::optional<int> n;
    if (a == "--user-record") opt.userRecord = v;
    else if (a == "--levels") opt.levels = v;
    else if (a == "--dir") opt.dir = v;
    else if (a == "--screens") opt.screens = v;
    else if (a == "--log") opt.log = v;
    else if (a == "--time-file") opt.timeFile = v;
    else if (a == "--node" && (n = Number(v, 0, 65535))) opt.node = static_cast<uint16_t>(*n);
    else if (a == "--carrier-lost-after" && (n = Number(v, 0, 1 << 30))) opt.carrierLostAfter = *n;
    else {
      err << "duvuop: bad argument " << a << " " << v << "\n" << kUsage;
      return 1;
    }
  }
  if (list) {
    if (!opt.userRecord.empty()) {
      err << "duvuop: --list takes only --dir\n" << kUsage;
      return 1;
    }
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
  switch (ExtensionMain(host)) {
    case RunResult::Done: return 0;
    case RunResult::ConfigError: return 1;
    case RunResult::WriteFailed: break;
  }
  return 2;
}

}  // namespace uop
