// Paging through an area of 5,000 entries in a pseudo-terminal: the real duv
// binary against less and vim on the same FILES.BBS, in the same run. One
// key at a time (each PgDn waits for its page to be on the screen) and 239
// PgDn pasted at once (until the last page shows). The counters are the
// milliseconds per key and the ratios duv / less and duv / vim. Also the
// start of duv on a board of 2,000 areas against one of one area.
//
// PAGING_WRAP="strace -f -c -o FILE" runs duv under that prefix, to count the
// system calls of the paging (less the start: the same with PAGING_KEYS=0);
// PAGING_DUV names another duv binary (an older build, for before and after).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/terminal_screen.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 5000;
constexpr int kRows = 25, kCols = 80;
const std::string kPgDn = "\x1b[6~";

std::string EntryName(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F%05d", i);
  return buf;
}
// Line L (0-based) of the FILES.BBS: an entry's line, then its second line.
std::string LineText(int line) {
  const int e = line / 2;
  if (line % 2 == 0) return EntryName(e) + ".ZIP   Utility number " + std::to_string(e) + " for the sysop";
  return "+with a second line for entry " + std::to_string(e);
}

// A program in a pseudo-terminal of 80 x 25, its screen rebuilt from what it
// writes.
class Pty {
 public:
  ~Pty() { Stop(); }
  bool Start(const std::vector<std::string>& argv, const fs::path& dir,
             const std::vector<std::pair<std::string, std::string>>& env) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("TZ", "UTC", 1);
      unsetenv("LESS");
      unsetenv("LESSOPEN");
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    return true;
  }
  void Send(const std::string& bytes) { (void)!write(fd_, bytes.data(), bytes.size()); }
  // Reads until the screen satisfies until; false after 30 s.
  bool WaitFor(const std::function<bool(const TerminalScreen&)>& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!until(screen_)) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[65536];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      screen_.Feed(std::string(buf, static_cast<size_t>(n)));
    }
    return true;
  }
  // Leaves the program with its own keys (so that a wrapper such as strace
  // ends normally), else by a signal.
  void Stop(const std::string& quit = {}) {
    if (pid_ <= 0) return;
    if (!quit.empty()) {
      Send(quit);
      for (int i = 0; i < 500; ++i) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
          char buf[65536];
          (void)!read(fd_, buf, sizeof buf);
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          close(fd_);
          return;
        }
      }
    }
    kill(pid_, SIGTERM);
    // Drain so that a program writing its last screen is not blocked.
    for (int i = 0; i < 50; ++i) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[65536];
        if (read(fd_, buf, sizeof buf) <= 0) break;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    close(fd_);
  }
  const TerminalScreen& Screen() const { return screen_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  TerminalScreen screen_{kCols, kRows};
};

std::function<bool(const TerminalScreen&)> RowHas(int row, const std::string& text) {
  return [row, text](const TerminalScreen& s) { return s.Row(row).find(text) != std::string::npos; };
}

// What each program shows after k PgDn from the start.
struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::function<bool(const TerminalScreen&)> ready;                      // after the start
  std::function<std::function<bool(const TerminalScreen&)>(int)> after;  // after k keys
  std::vector<std::string> openKeys;  // keys that lead to the first page, each waited for
  std::vector<std::function<bool(const TerminalScreen&)>> openScreens;
  std::string quit;  // the keys that end it
};

// duv's header: "Entry    N of 5000", N the current entry after k PgDn.
std::string DuvHeader(int k) {
  const int entry = std::min(1 + 21 * k, kEntries);
  std::string n = std::to_string(entry);
  n.insert(0, 4 - n.size(), ' ');
  return "Entry " + n + " of 5000";
}

struct Board {
  TempDir temp{"duv-paging"};
  fs::path dir = temp.path();
  fs::path list;
  bool ok = false;
  Board() {
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path sample = exe / "dist" / "sample-board";
    if (!fs::exists(sample / "PB" / "FILECFG.PRO")) return;
    fs::copy(sample, dir, fs::copy_options::recursive);
    const fs::path area = dir / "FILES" / "UTILS";
    for (const auto& e : fs::directory_iterator(area)) fs::remove_all(e.path());
    list = area / "FILES.BBS";
    std::ofstream out(list, std::ios::binary);
    for (int i = 0; i < kEntries; ++i) {
      out << LineText(2 * i) << "\r\n" << LineText(2 * i + 1) << "\r\n";
      std::ofstream(area / (EntryName(i) + ".ZIP")) << "x";
    }
    ok = true;
  }
};

std::vector<Program> Programs(const Board& b) {
  std::vector<std::string> duv;
  if (const char* wrap = std::getenv("PAGING_WRAP")) {
    std::istringstream words(wrap);
    for (std::string w; words >> w;) duv.push_back(w);
  }
  const char* other = std::getenv("PAGING_DUV");  // another build's duv, for a before/after
  duv.push_back(other ? std::string(other)
                      : (fs::read_symlink("/proc/self/exe").parent_path() / "duv").string());
  const std::string file = b.list.string();
  return {
      {"duv",
       duv,
       [](const TerminalScreen& s) { return s.Shows("Main menu"); },
       [](int k) { return RowHas(1, DuvHeader(k)); },
       {"e", "\r"},
       {[](const TerminalScreen& s) { return s.Shows("Select an area"); }, RowHas(1, DuvHeader(0))},
       "\x1b\x1bx"},
      // less pages by the 24 lines above its prompt.
      {"less",
       {"less", file},
       RowHas(1, LineText(0)),
       [](int k) {
         const int top = std::min(24 * k, 2 * kEntries - 24);
         return RowHas(24, LineText(top + 23));
       },
       {},
       {},
       "q"},
      // vim keeps two lines of the last page: 22 new lines a key.
      {"vim",
       {"vim.tiny", "-u", "NONE", "-N", "-n", "-i", "NONE", file},
       RowHas(1, LineText(0)),
       [](int k) {
         if (22 * k >= 2 * kEntries - 1) return RowHas(1, LineText(2 * kEntries - 1));
         return RowHas(1, LineText(22 * k));
       },
       {},
       {},
       "\x1b:q!\r"},
  };
}

// Starts the program and brings it to the first page; false when it cannot.
bool Open(Pty& pty, const Program& p, const Board& b) {
  const std::vector<std::pair<std::string, std::string>> env = {
      {"DUV_DRIVE_C", b.dir.string()}, {"PROBOARD", "C:\\PB"}, {"DUV_HOME", (b.dir / "DUV").string()}};
  if (!pty.Start(p.argv, b.dir, env) || !pty.WaitFor(p.ready)) return false;
  for (size_t i = 0; i < p.openKeys.size(); ++i) {
    pty.Send(p.openKeys[i]);
    if (!pty.WaitFor(p.openScreens[i])) return false;
  }
  return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kKeys = 239;  // 5,000 entries: the last page of duv

void BM_PagingAgainstLessAndVim(benchmark::State& state) {
  static Board board;
  if (!board.ok) return state.SkipWithError("the sample board is not built");
  const int keys = std::getenv("PAGING_KEYS") ? std::atoi(std::getenv("PAGING_KEYS")) : kKeys;
  // The three programs take their keys in turns, and their pasted runs too,
  // so that a busy moment of the machine falls on all of them alike.
  const std::vector<Program> programs = Programs(board);
  const size_t n = programs.size();
  std::vector<double> oneAtATime(n, 0), pasted(n, 0);
  constexpr int kPastedRounds = 3;
  for (auto _ : state) {
    {
      std::vector<Pty> ptys(n);
      for (size_t i = 0; i < n; ++i)
        if (!Open(ptys[i], programs[i], board))
          return state.SkipWithError((programs[i].name + " did not start").c_str());
      for (int k = 1; k <= keys; ++k) {
        for (size_t i = 0; i < n; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          ptys[i].Send(kPgDn);
          if (!ptys[i].WaitFor(programs[i].after(k)))
            return state.SkipWithError((programs[i].name + ": a page did not show").c_str());
          oneAtATime[i] += Seconds(t0);
        }
      }
      for (size_t i = 0; i < n; ++i) ptys[i].Stop(programs[i].quit);
    }
    for (int round = 0; round < kPastedRounds && keys > 0; ++round) {
      for (size_t i = 0; i < n; ++i) {
        Pty pty;
        if (!Open(pty, programs[i], board))
          return state.SkipWithError((programs[i].name + " did not start").c_str());
        std::string many;
        for (int k = 0; k < kKeys; ++k) many += kPgDn;
        const auto t0 = std::chrono::steady_clock::now();
        pty.Send(many);
        if (!pty.WaitFor(programs[i].after(kKeys)))
          return state.SkipWithError((programs[i].name + ": the last page did not show").c_str());
        pasted[i] += Seconds(t0) / kPastedRounds;
        pty.Stop(programs[i].quit);
      }
    }
  }
  for (double& t : oneAtATime) t = keys > 0 ? t / keys / static_cast<double>(state.iterations()) : 0;
  for (double& t : pasted) t /= static_cast<double>(state.iterations());
  if (oneAtATime.size() != 3) return;
  state.counters["duv_ms_per_key"] = oneAtATime[0] * 1e3;
  state.counters["less_ms_per_key"] = oneAtATime[1] * 1e3;
  state.counters["vim_ms_per_key"] = oneAtATime[2] * 1e3;
  state.counters["ratio_less"] = oneAtATime[1] > 0 ? oneAtATime[0] / oneAtATime[1] : 0;
  state.counters["ratio_vim"] = oneAtATime[2] > 0 ? oneAtATime[0] / oneAtATime[2] : 0;
  state.counters["pasted_duv_ms"] = pasted[0] * 1e3;
  state.counters["pasted_less_ms"] = pasted[1] * 1e3;
  state.counters["pasted_ratio_less"] = pasted[1] > 0 ? pasted[0] / pasted[1] : 0;
}

BENCHMARK(BM_PagingAgainstLessAndVim)->Unit(benchmark::kMillisecond)->Iterations(1);

// The start of duv up to its main menu on a board of 2,000 areas against the
// same start on a board of one area, the two taken in turns.
void BM_StartWith2000Areas(benchmark::State& state) {
  static Board board;
  if (!board.ok) return state.SkipWithError("the sample board is not built");
  const fs::path one = board.dir / "PB1", many = board.dir / "PB2000";
  for (const auto& [dir, areas] : {std::pair{one, 1}, std::pair{many, 2000}}) {
    fs::create_directories(dir);
    fs::copy(board.dir / "PB" / "CONFIG.PRO", dir / "CONFIG.PRO", fs::copy_options::overwrite_existing);
    pbgen::BoardDesc desc;
    for (int n = 1; n <= areas; ++n) {
      pbgen::AreaDesc a;
      a.name = "Area number " + std::to_string(n);
      a.listPath = "C:\\FILES\\UTILS\\FILES.BBS";
      a.filePath = "C:\\FILES\\UTILS\\";
      desc.areas[n] = a;
    }
    std::ofstream(dir / "FILECFG.PRO", std::ios::binary) << pbgen::BuildFileCfg(desc);
  }
  const char* other = std::getenv("PAGING_DUV");
  const std::string duv = other ? std::string(other)
                                : (fs::read_symlink("/proc/self/exe").parent_path() / "duv").string();
  auto start = [&](const char* pb) {
    Pty pty;
    const auto t0 = std::chrono::steady_clock::now();
    if (!pty.Start({duv}, board.dir,
                   {{"DUV_DRIVE_C", board.dir.string()},
                    {"PROBOARD", pb},
                    {"DUV_HOME", (board.dir / "DUV").string()}}) ||
        !pty.WaitFor([](const TerminalScreen& s) { return s.Shows("Main menu"); }))
      return -1.0;
    const double t = Seconds(t0);
    pty.Stop("x");
    return t;
  };
  double tOne = 0, tMany = 0;
  int rounds = 0;
  for (auto _ : state) {
    const double a = start("C:\\PB1"), b = start("C:\\PB2000");
    if (a < 0 || b < 0) return state.SkipWithError("duv did not show its main menu");
    tOne += a;
    tMany += b;
    ++rounds;
  }
  state.counters["one_area_ms"] = tOne / rounds * 1e3;
  state.counters["areas_2000_ms"] = tMany / rounds * 1e3;
  state.counters["ratio"] = tOne > 0 ? tMany / tOne : 0;
}

BENCHMARK(BM_StartWith2000Areas)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
