// The compilers with areas read ahead by several workers give what one worker
// gives: the same bytes in every output, the same console lines in the same
// order, even when the areas are read out of order.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/settings.h"
#include "duv/config/config.h"
#include "duv/lists/lists.h"
#include "duv/state.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_settings.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

const ListDay kToday{2024, 6, 15};

struct PipeBackend : plat::ScriptedBackend {
  bool IsInteractive() const override { return false; }
};

// Holds the first status in the directory ending in `gated` until a status in
// the one ending in `release` has been asked on another thread: so that a
// later area is read before an earlier one, or (the same directory twice)
// one area's statuses are taken by two workers at once. A guard of a few
// seconds keeps a broken pool from hanging the suite (the test then fails on
// what it checks).
struct ScanGate {
  std::mutex m;
  std::condition_variable cv;
  std::string gated, release;
  bool holding = false, heldOnce = false;
  std::thread::id held;
  std::set<std::thread::id> releasers;  // threads that asked in `release`
  bool overtaken = false;

  void Arm(std::string g, std::string r) {
    std::lock_guard lock(m);
    gated = std::move(g);
    release = std::move(r);
    holding = heldOnce = overtaken = false;
    releasers.clear();
  }
  bool OtherReleaser(std::thread::id me) const {
    return std::any_of(releasers.begin(), releasers.end(), [&](auto id) { return id != me; });
  }
};
ScanGate g_gate;

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

void GateHook(std::string_view hostDir) {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lock(g_gate.m);
  if (EndsWith(hostDir, g_gate.gated) && !g_gate.heldOnce) {
    g_gate.heldOnce = g_gate.holding = true;
    g_gate.held = me;
    g_gate.overtaken = g_gate.cv.wait_for(lock, std::chrono::seconds(5),
                                          [&] { return g_gate.OtherReleaser(me); });
    g_gate.holding = false;
    return;
  }
  if (!EndsWith(hostDir, g_gate.release)) return;
  g_gate.releasers.insert(me);
  if (g_gate.holding && g_gate.held != me) g_gate.cv.notify_all();
}

// A file server's round trip before each status.
void SlowStatus(std::string_view) { std::this_thread::sleep_for(std::chrono::microseconds(150)); }

class ReadAheadTest : public ::testing::Test {
 protected:
  ScopedSettings settings_;  // default settings for each test
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("DUV_DRIVE_C", root_.c_str(), 1);
    g_state.systemDir = "C:\\PB\\";
    plat::LeaveFullScreen(false);
    auto pipe = std::make_unique<PipeBackend>();
    pipe_ = pipe.get();
    plat::Con().backend = std::move(pipe);
  }
  void TearDown() override {
    plat::SetFileStatusHook(nullptr);
    plat::SetFsFaultHook(nullptr);
    SetListReadWorkers(0);
    unsetenv("DUV_DRIVE_C");
  }

  // A board of `areas` areas A01.. with the kinds of entries the compilers
  // treat differently; area 4's FILES.BBS is a FIFO (a warning line), area 7
  // has none, area 9 a listing too large to be held in memory, record 11 is
  // an empty slot.
  void BuildBoard(int areas) {
    pbgen::BoardDesc board;
    for (int a = 1; a <= areas; ++a) {
      if (a == 11) continue;
      char dir[16];
      std::snprintf(dir, sizeof dir, "A%02d", a);
      pbgen::AreaDesc area;
      area.name = "Area " + std::to_string(a);
      area.listPath = std::string("C:\\FILES\\") + dir + "\\FILES.BBS";
      area.filePath = std::string("C:\\FILES\\") + dir + (a % 3 ? "\\" : "");
      area.level = 10;
      area.allGroups = 1;
      area.copyLocal = a == 12 ? 1 : 0;
      board.areas[a] = area;
      const fs::path d = root_ / "FILES" / dir;
      fs::create_directories(d);
      const int files = a == 9 ? 14000 : 40 + a * 7;
      std::string list = "; Area " + std::to_string(a) + "\r\n";
      for (int f = 0; f < files; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "F%02d%05d.%s", a, f, f % 3 ? "ZIP" : "TXT");
        list += std::string(name) + " [" + std::to_string(f % 100) + "] File " + std::to_string(f) +
                " of area " + std::to_string(a) +
                ", a description long enough to be wrapped onto a second line\r\n";
        if (f % 4 == 0) list += "             +More about it\r\n";
        if (f % 11 == 5) continue;  // listed, not on the disk
        if (a == 9 && f > 50) continue;
        std::string onDisk = name;
        if (a % 2 == 0)
          for (char& c : onDisk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        WriteFileBytes(d / onDisk, std::string(static_cast<size_t>(f * 13 % 5000), 'x'));
        const timespec when[2] = {{1717000000 + f * 86400L % (40 * 86400L), 0},
                                  {1717000000 + f * 86400L % (40 * 86400L), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (d / onDisk).c_str(), when, 0), 0);
      }
      for (int o = 0; o < a % 4; ++o) WriteFileBytes(d / ("ORPH" + std::to_string(o) + ".DAT"), "o");
      if (a == 4) {
        ASSERT_EQ(mkfifo((d / "FILES.BBS").c_str(), 0644), 0);
      } else if (a != 7) {
        WriteFileBytes(d / "FILES.BBS", list);
      }
    }
    WriteFileBytes(root_ / "PB/FILECFG.PRO", pbgen::BuildFileCfg(board));
    ASSERT_GT(fs::file_size(root_ / "FILES/A09/FILES.BBS"), 1u << 20);
    fs::create_directories(root_ / "OUT");
    WriteFileBytes(root_ / "DUV/AHEAD.INC", "Area ~@@e : ~@@@@@@@@@@@@@@@@@@d\r\n");
    WriteFileBytes(root_ / "DUV/AFOOT.INC", "~@@@@a files ~@@@b dl ~@@@@@@@@@@@@c bytes\r\n");
    WriteFileBytes(root_ / "DUV/OLINE.INC", "~@@e ~@@@@@@@@@@@@@@@@@@d ~@@@@a\r\n");

    Settings& s = g_settings;
    s.DUVPath = "C:\\DUV\\";
    s.CommaChar = ',';
    s.AllFilesDateSeparator = '-';
    s.AllFilesWriteDLCounters = true;
    s.AllFilesNewMarker = '*';
    s.AllFilesMissingString = "-- missing --";
    s.IgnoreFileCount = 1;
    s.IgnoreFile[0] = "FILES.BBS";
    s.MissingList_fn = "C:\\OUT\\MISSING.TXT";
    s.OrphanList_fn = "C:\\OUT\\ORPHANS.TXT";
    s.AllFilesCount = 1;
    s.allfiles[0] = AllFilesDef{};
    s.allfiles[0].Tag = 'X';
    s.allfiles[0].fn = "C:\\OUT\\ALLFILES.TXT";
    s.allfiles[0].AHead = "AHEAD.INC";
    s.allfiles[0].AFoot = "AFOOT.INC";
    s.allfiles[0].Overview = "C:\\OUT\\OVERVIEW.TXT";
    s.allfiles[0].OLine = "OLINE.INC";
    s.allfiles[0].MaxLevel = 100;
    s.allfiles[0].NewDays = 20;
    s.NewFilesCount = 1;
    s.newfiles[0] = NewFilesDef{};
    s.newfiles[0].Tag = 'X';
    s.newfiles[0].fn = "C:\\OUT\\NEWFILES.TXT";
    s.newfiles[0].AHead = "AHEAD.INC";
    s.newfiles[0].MaxLevel = 100;
    s.newfiles[0].NewDays = 20;
  }

  // Runs every compiler; gives each output file's bytes and the console
  // lines, by compiler.
  std::map<std::string, std::string> RunAll(int workers, const fs::path& outDir) {
    SetListReadWorkers(workers);
    const Settings& s = g_settings;
    const std::pair<const char*, std::function<int()>> runs[] = {
        {"A", [&] { return CompileAllFiles(s.allfiles[0], s, kToday); }},
        {"N", [&] { return CompileNewFiles(s.newfiles[0], s, kToday); }},
        {"M", [&] { return CompileMissingList(s); }},
        {"O", [&] { return CompileOrphanList(s); }},
    };
    std::map<std::string, std::string> out;
    for (const auto& [name, run] : runs) {
      pipe_->lines.clear();
      EXPECT_EQ(run(), kListOk) << name;
      for (const std::string& l : pipe_->lines) out[std::string("console ") + name] += l + "\n";
    }
    for (const auto& f : fs::directory_iterator(outDir)) out[f.path().filename()] = FileBytes(f.path());
    return out;
  }

  void ExpectSame(const std::map<std::string, std::string>& one,
                  const std::map<std::string, std::string>& many) {
    ASSERT_EQ(one.size(), many.size());
    for (const auto& [name, bytes] : one) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(many.count(name));
      EXPECT_FALSE(bytes.empty());
      EXPECT_TRUE(bytes == many.at(name)) << "differs from the run with one worker";
    }
  }

  TempDir temp_{"duv-readahead"};
  fs::path root_ = temp_.path();
  PipeBackend* pipe_ = nullptr;
};

TEST_F(ReadAheadTest, ManyWorkersWriteWhatOneWorkerWrites) {
  BuildBoard(14);
  const auto one = RunAll(1, root_ / "OUT");
  // The console keeps area order: the warning of area 4 right after its line.
  const std::string& console = one.at("console A");
  EXPECT_NE(console.find("4 : Area 4\nError : C:\\FILES\\A04\\FILES.BBS: not a regular file "
                         "(area 4 read as empty)\n5 : Area 5\n"),
            std::string::npos)
      << console;
  EXPECT_NE(FileBytes(root_ / "OUT/ALLFILES.TXT").find("F0913999.ZIP"), std::string::npos)
      << "the large listing is there to its end";

  // Area 1 is read only after area 6 has begun: the areas come back out of
  // order and must still be written in order.
  plat::SetFileStatusHook(GateHook);
  for (int workers : {2, 4, 7}) {
    SCOPED_TRACE(workers);
    g_gate.Arm("/A01", "/A06");
    ExpectSame(one, RunAll(workers, root_ / "OUT"));
    if (workers >= 4) {
      EXPECT_TRUE(g_gate.overtaken) << "area 6 was read before area 1";
    }
  }
  // The large area's directory is read in pieces by two workers at once, its
  // listing streamed past the statuses they took.
  g_gate.Arm("/A09", "/A09");
  ExpectSame(one, RunAll(4, root_ / "OUT"));
  EXPECT_TRUE(g_gate.overtaken) << "a second worker took statuses of area 9";
}

// Slow statuses add workers to the automatic count, and the lists stay those
// of one worker; a fixed count stays as it is, and fast statuses add none.
TEST_F(ReadAheadTest, SlowStatusesAddWorkersAndChangeNoByte) {
  BuildBoard(14);
  const auto one = RunAll(1, root_ / "OUT");
  EXPECT_EQ(ListReadWorkersPeak(), 1);
  SetListReadWorkers(0);
  const int start = ListReadWorkers();
  if (start < 2) GTEST_SKIP() << "one processor: areas are read while they are written";

  RunAll(0, root_ / "OUT");
  EXPECT_EQ(ListReadWorkersPeak(), start) << "statuses from the page cache are fast";

  plat::SetFileStatusHook(SlowStatus);
  ExpectSame(one, RunAll(0, root_ / "OUT"));
  EXPECT_GT(ListReadWorkersPeak(), start);
  EXPECT_LE(ListReadWorkersPeak(), kMaxListReadWorkers);

  ExpectSame(one, RunAll(3, root_ / "OUT"));
  EXPECT_EQ(ListReadWorkersPeak(), 3);
}

TEST_F(ReadAheadTest, SampleBoardListsAreTheSameWithManyWorkers) {
  const fs::path board = fs::path(DUV_BINARY_DIR) / "sample-board";
  if (!fs::exists(board / "PB" / "FILECFG.PRO")) GTEST_SKIP() << "no sample board built";
  fs::copy(board, root_, fs::copy_options::recursive);
  fs::remove_all(root_ / "LISTS");
  fs::create_directory(root_ / "LISTS");
  const fs::path cwd = fs::current_path();
  fs::current_path(root_);
  const ConfigCompile cfg = CompileConfigFile("C:\\DUV\\");
  ASSERT_TRUE(cfg.ok());
  g_settings = cfg.settings;
  ASSERT_GT(g_settings.AllFilesCount, 0);
  const auto one = RunAll(1, root_ / "LISTS");
  const auto many = RunAll(4, root_ / "LISTS");
  fs::current_path(cwd);
  EXPECT_GE(one.size(), 4u + 3u) << "console lines and at least three lists";
  ExpectSame(one, many);
}

// A failing output stops the writer while workers still read: the run fails
// as it does with one worker, the old list stays, and nothing hangs.
TEST_F(ReadAheadTest, FailedWriteStopsTheWorkersAndKeepsTheOldList) {
  BuildBoard(14);
  WriteFileBytes(root_ / "OUT/ALLFILES.TXT", "old\r\n");
  static std::atomic<int> writes;
  plat::SetFsFaultHook(
      [](plat::FsStep step) { return step == plat::FsStep::Write && ++writes > 3 ? ENOSPC : 0; });
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    writes = 0;
    SetListReadWorkers(workers);
    EXPECT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListFailed);
    EXPECT_EQ(FileBytes(root_ / "OUT/ALLFILES.TXT"), "old\r\n");
    ASSERT_FALSE(pipe_->lines.empty());
    EXPECT_EQ(pipe_->lines.back().rfind("Error : ", 0), 0u) << pipe_->lines.back();
  }
}

}  // namespace
