// End-to-end runs of the duv binary: start-up errors, usage text, exit codes,
// the log and the DUV.BCF cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pbgen/pbgen.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int code = -1;
  std::string out;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class DuvBinary : public ::testing::Test {
 protected:
  const TempDir temp{"duv-e2e"};
  const fs::path& root = temp.path();

  void SetUp() override {
    fs::create_directories(root / "PB");
    fs::create_directories(root / "HOME");
  }

  // A board with one area and the given configuration.
  void MakeBoard(const std::string& cfg, int areas = 1) {
    pbgen::BoardDesc board;
    for (int i = 1; i <= areas; ++i) {
      pbgen::AreaDesc a;
      a.name = "Area " + std::to_string(i);
      a.listPath = (root / "FILES" / ("FILES" + std::to_string(i) + ".BBS")).string();
      a.filePath = (root / "FILES").string() + "/";
      board.areas[i] = a;
    }
    board.records = areas == 0 ? 2 : areas;
    WriteFile(root / "PB" / "FILECFG.PRO", pbgen::BuildFileCfg(board));
    WriteFile(root / "PB" / "CONFIG.PRO", pbgen::BuildConfigPro(board));
    WriteFile(root / "HOME" / "DUV.CFG", cfg);
  }

  std::string BasicCfg() const {
    return "TempPath=" + (root / "TEMP").string() + "/\r\n" +
           "LogFile=" + (root / "DUV.LOG").string() + "\r\n" +
           "DateFormat=1\r\n"
           "AllFiles\r\nTag=x\r\nfn=" + (root / "ALL.TXT").string() + "\r\nEnd\r\n";
  }

  std::vector<std::pair<std::string, std::string>> extraEnv;  // for the next runs

  RunResult Run(std::vector<std::string> args, bool withProboard = true,
                std::string proboard = {}) {
    if (proboard.empty()) proboard = (root / "PB").string();
    fs::path outFile = root / "out.txt";
    pid_t pid = fork();
    if (pid == 0) {
      clearenv();
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("TZ", "UTC", 1);
      if (withProboard) setenv("PROBOARD", proboard.c_str(), 1);
      setenv("DUV_HOME", (root / "HOME").c_str(), 1);
      for (const auto& [name, value] : extraEnv) setenv(name.c_str(), value.c_str(), 1);
      FILE* f = freopen(outFile.c_str(), "w", stdout);
      if (!f) _exit(127);
      dup2(fileno(stdout), 2);
      if (!freopen("/dev/null", "r", stdin)) _exit(127);
      std::vector<char*> argv;
      std::string exe = DUV_EXE;
      argv.push_back(exe.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(outFile);
    return r;
  }
};

// The start-up logo comes first, then what the run itself writes.
std::string AfterLogo(const std::string& out) {
  size_t pos = out.find("Loading...");
  if (pos == std::string::npos) return out;
  pos = out.find('\n', pos);   // end of the logo's fifth line
  pos = out.find('\n', pos + 1);  // sixth line
  pos = out.find('\n', pos + 1);  // the empty line after the logo
  return out.substr(pos + 1);
}

TEST_F(DuvBinary, StartupErrorsPrintTheirTextsAndExitWithOne) {
  RunResult noVar = Run({}, false);
  EXPECT_EQ(noVar.code, 1);
  EXPECT_EQ(AfterLogo(noVar.out), "Error : PROBOARD environment variable not found!\n\n");

  RunResult noFileCfg = Run({});
  EXPECT_EQ(noFileCfg.code, 1);
  EXPECT_EQ(AfterLogo(noFileCfg.out), "\nError : Can't read FILECFG.PRO !\n\n");
}

TEST_F(DuvBinary, EmptyAreaTableIsErrorThreeAndLogged) {
  MakeBoard(BasicCfg(), 0);
  RunResult r = Run({"M"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Error : No file areas defined !\n\n"), std::string::npos) << r.out;
  std::string log = ReadFile(root / "DUV.LOG");
  EXPECT_NE(log.find("DUV  DUV 1.2  -  command line : DUV M \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DUV  Error : no file areas defined !\r\n"), std::string::npos) << log;
}

TEST_F(DuvBinary, ListTagErrorsAndUsage) {
  MakeBoard(BasicCfg());
  RunResult missing = Run({"A"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("\nList tag missing on command line !\n\n"), std::string::npos)
      << missing.out;

  RunResult at = Run({"F", "@"});  // the tag is echoed as typed, not read as a colour code
  EXPECT_NE(at.out.find("Error : Unknown FREQList tag \"@\" !\n"), std::string::npos) << at.out;

  RunResult unknown = Run({"n", "q"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.out.find("Error : Unknown NewFiles tag \"Q\" !\n\n"), std::string::npos)
      << unknown.out;

  std::string log = ReadFile(root / "DUV.LOG");
  EXPECT_NE(log.find("DUV  Error : list tag missing on command line !\r\n"), std::string::npos);
  EXPECT_NE(log.find("DUV  Error : Unknown NewFiles tag \"Q\" !\r\n"), std::string::npos);
  // DateFormat 1: month.day.year, then the time.
  ASSERT_GE(log.size(), 18u);
  EXPECT_EQ(log[2], '.');
  EXPECT_EQ(log[5], '.');
  EXPECT_EQ(log[8], ' ');
  EXPECT_EQ(log[11], ':');

  RunResult usage = Run({"Zulu"});
  EXPECT_EQ(usage.code, 0);
  EXPECT_NE(AfterLogo(usage.out).find(
                "\nUsage : DUV [Action] [Tag]\n\nAction can be :  E  Edit areas\n"
                "                 A  Compile AllFiles\n"),
            std::string::npos)
      << usage.out;
  EXPECT_NE(usage.out.find("actions A, N and F.\n\n"), std::string::npos);
}

TEST_F(DuvBinary, BatchActionsRunAndLogTheirStep) {
  // A second AllFiles list with the same tag is never chosen.
  MakeBoard(BasicCfg() + "AllFiles\r\nTag=X\r\nfn=" + (root / "ALL2.TXT").string() +
            "\r\nEnd\r\nMissingList_fn=" + (root / "MISS.TXT").string() +
            "\r\nOrphanList_fn=" + (root / "ORPH.TXT").string() + "\r\n");
  struct Case {
    std::vector<std::string> args;
    const char* logLine;
    const char* output;
  };
  const Case cases[] = {
      {{"a", "x"}, "Compiling AllFiles X", "ALL.TXT"},
      {{"A", "X"}, "Compiling AllFiles X", "ALL.TXT"},
      {{"Alpha", "Xyz"}, "Compiling AllFiles X", "ALL.TXT"},
      {{"M"}, "Compiling missing list", "MISS.TXT"},
      {{"orphans"}, "Compiling orphans list", "ORPH.TXT"},
  };
  for (const Case& c : cases) {
    const std::string first = c.args[0], second = c.args.size() > 1 ? c.args[1] : "";
    SCOPED_TRACE(first + " " + second);
    fs::remove(root / c.output);
    fs::remove(root / "DUV.LOG");
    RunResult r = Run(c.args);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(root / c.output));
    EXPECT_FALSE(fs::exists(root / "ALL2.TXT"));
    const std::string log = ReadFile(root / "DUV.LOG");
    EXPECT_NE(log.find("DUV  DUV 1.2  -  command line : DUV " + first + " " + second + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("DUV  ") + c.logLine + "\r\n"), std::string::npos) << log;
  }
}

// DUV_WORKERS fixes the read-ahead count; the list is the same at any count,
// and a value that is no count from 1 to 64 ends the run before any list.
TEST_F(DuvBinary, WorkerCountFromTheEnvironment) {
  MakeBoard(BasicCfg(), 3);
  std::string listing;
  for (int f = 0; f < 40; ++f) {
    const std::string name = "FILE" + std::to_string(f) + ".ZIP";
    listing += name + std::string(13 - name.size(), ' ') + "Description " + std::to_string(f) + "\r\n";
    if (f % 3) WriteFile(root / "FILES" / name, std::string(static_cast<size_t>(f), 'x'));
  }
  for (int a = 1; a <= 3; ++a) WriteFile(root / "FILES" / ("FILES" + std::to_string(a) + ".BBS"), listing);
  Run({"A", "X"});  // compiles the configuration cache, which the console says
  RunResult automatic = Run({"A", "X"});
  ASSERT_EQ(automatic.code, 0) << automatic.out;
  const std::string list = ReadFile(root / "ALL.TXT");
  ASSERT_NE(list.find("FILE39.ZIP"), std::string::npos);

  for (const char* good : {"1", "3", "64"}) {
    SCOPED_TRACE(good);
    fs::remove(root / "ALL.TXT");
    extraEnv = {{"DUV_WORKERS", good}};
    RunResult r = Run({"A", "X"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, automatic.out);
    EXPECT_TRUE(ReadFile(root / "ALL.TXT") == list);
  }
  for (const char* bad : {"0", "65", "x", "4x", "-2", "007"}) {
    SCOPED_TRACE(bad);
    fs::remove(root / "ALL.TXT");
    fs::remove(root / "DUV.LOG");
    extraEnv = {{"DUV_WORKERS", bad}};
    RunResult r = Run({"A", "X"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Error : DUV_WORKERS must be a number from 1 to 64 !\n"), std::string::npos)
        << r.out;
    EXPECT_NE(ReadFile(root / "DUV.LOG").find("DUV  Error : DUV_WORKERS must be a number from 1 to 64 !"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root / "ALL.TXT"));
  }
}

TEST_F(DuvBinary, ProboardWithOrWithoutBackslashFindsTheBoard) {
  MakeBoard(BasicCfg());
  EXPECT_EQ(Run({"Z"}, true, (root / "PB").string()).code, 0);
  EXPECT_EQ(Run({"Z"}, true, (root / "PB").string() + "\\").code, 0);
}

TEST_F(DuvBinary, CacheIsBuiltReusedAndRebuiltAfterAnEdit) {
  MakeBoard(BasicCfg());
  fs::path bcf = root / "HOME" / "DUV.BCF";
  RunResult first = Run({"Z"});
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_NE(first.out.find("Compiling DUV.CFG..."), std::string::npos);
  ASSERT_TRUE(fs::exists(bcf));
  EXPECT_EQ(fs::file_size(bcf), 32395u);

  RunResult second = Run({"Z"});
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out.find("Compiling DUV.CFG..."), std::string::npos) << second.out;

  // An edit makes the text newer than the cache (DOS times have 2 s steps).
  WriteFile(root / "HOME" / "DUV.CFG", BasicCfg() + "BeepError=TRUE\r\n");
  fs::last_write_time(root / "HOME" / "DUV.CFG",
                      fs::last_write_time(bcf) + std::chrono::seconds(10));
  RunResult third = Run({"Z"});
  EXPECT_EQ(third.code, 0);
  EXPECT_NE(third.out.find("Compiling DUV.CFG..."), std::string::npos);
}

TEST_F(DuvBinary, FaultyConfigReportsEveryLineAndLeavesTheCacheAlone) {
  MakeBoard(BasicCfg());
  ASSERT_EQ(Run({"Z"}).code, 0);
  fs::path bcf = root / "HOME" / "DUV.BCF";
  std::string before = ReadFile(bcf);

  WriteFile(root / "HOME" / "DUV.CFG", BasicCfg() + "Bogus=1\r\nViewer\r\nWrong=2\r\nEnd\r\n");
  fs::last_write_time(root / "HOME" / "DUV.CFG",
                      fs::last_write_time(bcf) + std::chrono::seconds(10));
  RunResult r = Run({"Z"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Unknown keyword BOGUS in DUV.CFG (line 8)."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error : unknown keyword WRONG found in a Viewer block (line 10)."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(bcf), before);
}

TEST_F(DuvBinary, UnwritableLogEndsTheRunWithAClearMessage) {
  std::string cfg = BasicCfg();
  cfg.replace(cfg.find("DUV.LOG"), 7, "NODIR/DUV.LOG");
  MakeBoard(cfg);
  RunResult r = Run({"Z"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.out.find("Error : "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DUV.LOG"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Usage : DUV"), std::string::npos) << r.out;
}

TEST_F(DuvBinary, MenuWithoutATerminalFailsInsteadOfEndingSilently) {
  MakeBoard(BasicCfg());
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"E"}}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Error : The main menu needs a terminal !\n\n"), std::string::npos) << r.out;
  }
  EXPECT_NE(ReadFile(root / "DUV.LOG").find("DUV  Error : the main menu needs a terminal !\r\n"),
            std::string::npos);
}

}  // namespace
