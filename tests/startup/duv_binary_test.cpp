// End-to-end runs of the duv binary: start-up errors, usage text, exit codes,
// the log and the DUV.BCF cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tools/pbgen/pbgen.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int code = -1;
  std::string out, err;
};

class DuvBinary : public ::testing::Test {
 protected:
  // root is initialised from temp, so temp has to be declared first: members are initialised in
  // declaration order.
  const TempDir temp{"duv-e2e"};
  const fs::path& root = temp.path();

  // Only the directories are made here. A test that never calls MakeBoard thus runs against a
  // board directory without FILECFG.PRO, which is itself one of the tested errors.
  void SetUp() override {
    fs::create_directories(root / "PB");
    fs::create_directories(root / "HOME");
  }

  // A board with one area and the given configuration.
  void MakeBoard(const std::string& cfg, int areas = 1) {
    pbgen::BoardDesc board;
    // Areas are keyed from 1, and the same number goes into the name and the listing: area 2 is
    // "Area 2" with FILES2.BBS. All areas share one file directory.
    for (int i = 1; i <= areas; ++i) {
      pbgen::AreaDesc a;
      a.name = "Area " + std::to_string(i);
      a.listPath = (root / "FILES" / ("FILES" + std::to_string(i) + ".BBS")).string();
      a.filePath = (root / "FILES").string() + "/";
      board.areas[i] = a;
    }
    // With areas == 0 the loop adds nothing, but two records are still asked for. FILECFG.PRO then
    // exists and can be read yet defines no area, which is a different error from a missing file.
    board.records = areas == 0 ? 2 : areas;
    WriteFileBytes(root / "PB" / "FILECFG.PRO", pbgen::BuildFileCfg(board));
    WriteFileBytes(root / "PB" / "CONFIG.PRO", pbgen::BuildConfigPro(board));
    WriteFileBytes(root / "HOME" / "DUV.CFG", cfg);
  }

  std::string BasicCfg() const {
    return "TempPath=" + (root / "TEMP").string() + "/\r\n" + "LogFile=" + (root / "DUV.LOG").string() +
           "\r\n" +
           "DateFormat=1\r\n"
           "AllFiles\r\nTag=x\r\nfn=" +
           (root / "ALL.TXT").string() + "\r\nEnd\r\n";
  }

  // env: more variables, or with an empty value, variables taken away.
  RunResult Run(std::vector<std::string> args, bool withProboard = true, std::string proboard = {},
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // An empty proboard stands for the default board directory. To run without the variable, pass
    // withProboard as false.
    if (proboard.empty()) proboard = (root / "PB").string();
    // Both files are used again by each run; opening them with "w" empties them, so a result holds
    // the output of its own run only.
    fs::path outFile = root / "out.txt", errFile = root / "err.txt";
    pid_t pid = fork();
    if (pid == 0) {
      // The child starts from an empty environment, so a locale or a DUV_ variable set on the
      // machine that runs the tests cannot change the outcome. What the program needs is then put
      // back by name.
      clearenv();
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("TZ", "UTC", 1);
      if (withProboard) setenv("PROBOARD", proboard.c_str(), 1);
      setenv("DUV_HOME", (root / "HOME").c_str(), 1);
      // These come after the defaults, so a case can replace or remove one of them: {"DUV_HOME",
      // ""} takes away the value set just above.
      for (const auto& [name, value] : env) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
      }
      // From here on the child must leave through _exit, not exit or return: it is a copy of the
      // test process and must not run that process's exit handlers or flush its buffered output a
      // second time.
      FILE* f = freopen(outFile.c_str(), "w", stdout);
      if (!f) _exit(127);
      if (!freopen(errFile.c_str(), "w", stderr)) _exit(127);
      // Standard input is no terminal and ends at once, so a run that tried to read a key could
      // not hang the tests. The menu tests depend on this.
      if (!freopen("/dev/null", "r", stdin)) _exit(127);
      // execv wants writable, null-terminated pointers. They point into exe and args, which stay
      // alive until the process image is replaced.
      std::vector<char*> argv;
      std::string exe = DUV_EXE;
      argv.push_back(exe.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      // This returns only on failure, so the line after it is reached only if the program could
      // not be started.
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    // The output files are read only after the child has ended, when everything it wrote is in
    // them.
    waitpid(pid, &status, 0);
    RunResult r;
    // A child killed by a signal has no exit code and gives -1, which no normal exit can produce,
    // so a crash is not mistaken for an error exit.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = FileBytes(outFile);
    r.err = FileBytes(errFile);
    return r;
  }
};

// The start-up logo comes first, then what the run itself writes.
std::string AfterLogo(const std::string& out) {
  // "Loading..." stands on the logo's fifth line, and three line ends are skipped from there. Text
  // without a logo comes back whole, so a failed comparison shows all of it.
  size_t pos = out.find("Loading...");
  if (pos == std::string::npos) return out;
  pos = out.find('\n', pos);      // end of the logo's fifth line
  pos = out.find('\n', pos + 1);  // sixth line
  pos = out.find('\n', pos + 1);  // the empty line after the logo
  return out.substr(pos + 1);
}

// The first run lacks the variable. The second has it, but SetUp left PB empty, so reading
// FILECFG.PRO is what fails. The whole remaining text is compared, including the empty line that
// leads only the second message.
TEST_F(DuvBinary, StartupErrorsPrintTheirTextsAndExitWithOne) {
  RunResult noVar = Run({}, false);
  EXPECT_EQ(noVar.code, 1);
  EXPECT_EQ(AfterLogo(noVar.out), "Error : PROBOARD environment variable not found!\n\n");

  RunResult noFileCfg = Run({});
  EXPECT_EQ(noFileCfg.code, 1);
  EXPECT_EQ(AfterLogo(noFileCfg.out), "\nError : Can't read FILECFG.PRO !\n\n");
}

// Options answer before the environment or a file is read: no PROBOARD here.
TEST_F(DuvBinary, OptionsAnswerBeforeTheBoardIsRead) {
  // Each row holds the arguments, the exit code, then the expected standard output and standard
  // error. The rows also fix which rule wins: an unknown option beats --help even when it comes
  // after it, while --help beats the rule that --check goes alone.
  const ProgramCase cases[] = {
      {{"--help"}, 0, "Usage: duv [ACTION [TAG]]\n", ""},
      {{"-h"}, 0, "Usage: duv [ACTION [TAG]]\n", ""},
      {{"M", "--help"}, 0, "Usage: duv [ACTION [TAG]]\n", ""},
      {{"--version"}, 0, "duv 1.2\n", ""},
      {{"--bogus"}, 2, "", "duv: unknown option --bogus\nUsage: duv [ACTION [TAG]]\n"},
      {{"--help", "--bogus"}, 2, "", "duv: unknown option --bogus\nUsage: duv"},
      {{"-x"}, 2, "", "duv: unknown option -x\nUsage: duv"},
      {{"M", "--bogus"}, 2, "", "duv: unknown option --bogus\nUsage: duv"},
      {{"A", "-"}, 2, "", "duv: unknown option -\nUsage: duv"},
      {{"--version=2"}, 2, "", "duv: option --version takes no value\nUsage: duv"},
      {{"--check", "M"}, 2, "", "duv: --check goes alone, without an action or --html-site\nUsage: duv"},
      {{"--check", "--help"}, 0, "Usage: duv [ACTION [TAG]]\n       duv --check\n", ""},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const RunResult r = Run(c.args, false);
    EXPECT_EQ(r.code, c.code);
    ExpectProgramOutput(r.out, r.err, c.out, c.err);  // an empty out: no logo, no action
  }
  // Every action letter is in the help.
  const std::string help = Run({"--help"}, false).out;
  for (const char* action :
       {"E  Edit areas", "A  Compile AllFiles", "N  Compile NewFiles", "F  Compile FREQList",
        "M  Compile Missing list", "O  Compile Orphan list", "U  Update filebase", "--version", "-h, --help"})
    EXPECT_NE(help.find(action), std::string::npos) << action;
}

// Off a terminal the console text (the logo's blocks and frames) comes in the
// locale's character set: UTF-8, or ASCII substitutes; never raw code page 437
// bytes unless DUV_CHARSET asks for them.
TEST_F(DuvBinary, BatchOutputIsInTheLocalesCharset) {
  MakeBoard(BasicCfg());
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    const char* block;  // the logo's full block as written
  };
  // The second row shows that LC_ALL outranks LANG, and the last that DUV_CHARSET outranks the
  // locale.
  const Case cases[] = {
      {{{"LANG", "C.UTF-8"}}, "\xE2\x96\x88"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}, "\xE2\x96\x88"},
      {{{"LANG", "C"}}, "#"},
      {{}, "#"},  // no locale at all, as over ssh or from cron
      {{{"LANG", "C"}, {"DUV_CHARSET", "cp437"}}, "\xDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "no locale" : c.env[0].second);
    const RunResult r = Run({"M"}, true, {}, c.env);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The block is looked for in the logo only, so a matching character further down cannot
    // satisfy the check.
    const std::string logo = r.out.substr(0, r.out.find("Loading"));
    EXPECT_NE(logo.find(c.block), std::string::npos) << logo;
    // In the ASCII case the whole output has to be 7-bit, not just the logo. The cast in the test
    // matters: where char is signed, a byte such as 0xDB is negative and would pass as less than
    // 0x80.
    if (std::string(c.block) == "#") {
      EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x80;
      })) << r.out;
    }
  }
}

// Each start-up error keeps its console text and says on standard error what
// the DOS path became on this machine and which variable maps it.
TEST_F(DuvBinary, StartupErrorsNameHostPathAndVariableOnStandardError) {
  MakeBoard(BasicCfg());
  // The test root doubles as drive C:, so C:\PB becomes the PB directory below it.
  const std::string c = root.string();
  // The message names the directory of the executable, so the expected text is built from DUV_EXE.
  // It holds only while no DUV.CFG lies beside that binary.
  const std::string noHome = "DUV.CFG not found beside the program (" +
                             fs::path(DUV_EXE).parent_path().string() + ") and DUV_HOME is not set";
  struct Case {
    const char* name;
    std::string proboard;
    std::vector<std::pair<std::string, std::string>> env;
    std::function<void()> breakIt;
    std::string console;  // the DUV text, on standard output
    std::string err;      // the whole of standard error
  };
  // breakIt damages a freshly written board just before the run; an empty one means that the
  // arguments or the environment alone cause the error.
  const Case cases[] = {
      {"drive not mapped",
       "C:\\PB",
       {},
       {},
       "Error : Can't read FILECFG.PRO !",
       "duv: C:\\PB\\FILECFG.PRO: drive C: is not mapped (DUV_DRIVE_C is not set)\n"},
      {"FILECFG.PRO missing",
       "C:\\PB",
       {{"DUV_DRIVE_C", c}},
       [&] { fs::remove(root / "PB" / "FILECFG.PRO"); },
       "Error : Can't read FILECFG.PRO !",
       "duv: C:\\PB\\FILECFG.PRO is " + c + "/PB/FILECFG.PRO (DUV_DRIVE_C=" + c +
           "): No such file or directory\n"},
      {"host path",
       c + "/PB",
       {},
       [&] { fs::remove(root / "PB" / "FILECFG.PRO"); },
       "Error : Can't read FILECFG.PRO !",
       "duv: " + c + "/PB/FILECFG.PRO: No such file or directory\n"},
      {"DUV.CFG missing in DUV_HOME",
       c + "/PB",
       {},
       [&] { fs::remove(root / "HOME" / "DUV.CFG"); },
       "Error : DUV.CFG missing !",
       "duv: DUV.CFG not found in DUV_HOME=" + c + "/HOME: " + c +
           "/HOME/DUV.CFG: No such file or directory\n"},
      {"no DUV_HOME",
       c + "/PB",
       {{"DUV_HOME", ""}},
       {},
       "Error : DUV.CFG missing !",
       "duv: " + noHome + ": set it to the directory that holds DUV.CFG\n"},
      {"CONFIG.PRO unreadable",
       "C:\\PB",
       {{"DUV_DRIVE_C", c}},
       [&] {
         // A directory in the file's place gives "Is a directory" for any user, whereas taking
         // away read permission would not stop a run as root.
         fs::remove(root / "PB" / "CONFIG.PRO");
         fs::create_directory(root / "PB" / "CONFIG.PRO");
       },
       "Error : Can't read CONFIG.PRO !",
       "duv: C:\\PB\\CONFIG.PRO is " + c + "/PB/CONFIG.PRO (DUV_DRIVE_C=" + c + "): Is a directory\n"},
      {"log unwritable",
       c + "/PB",
       {},
       [&] { fs::create_directory(root / "DUV.LOG"); },
       "Error : open " + c + "/DUV.LOG",
       "duv: open " + c + "/DUV.LOG: the log file can neither be appended to nor created (Is a directory)\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The case before may have removed any of these files, so the board is written again and the
    // cache and the log are dropped before the next damage is done.
    MakeBoard(BasicCfg());
    fs::remove(root / "HOME" / "DUV.BCF");
    fs::remove(root / "DUV.LOG");
    // Calling an empty std::function throws, hence the test first.
    if (t.breakIt) t.breakIt();
    const RunResult r = Run({"M"}, true, t.proboard, t.env);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(t.console), std::string::npos) << r.out;
    // Standard error is compared as a whole, so an extra line fails the case; the console text
    // only has to occur somewhere after the logo.
    EXPECT_EQ(r.err, t.err);
    // These two may be directories by now. They must go before the next MakeBoard, which writes
    // CONFIG.PRO as a file.
    fs::remove_all(root / "PB" / "CONFIG.PRO");
    fs::remove_all(root / "DUV.LOG");
  }
}

// The batch errors of the command line also go to standard error.
TEST_F(DuvBinary, BatchErrorsAlsoGoToStandardError) {
  MakeBoard(BasicCfg());
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  // BasicCfg defines one AllFiles list and no NewFiles list, so any tag fails for N. The tag typed
  // as q is reported as Q.
  const Case cases[] = {
      {{"A"}, "duv: action A needs the tag of a list (e.g. duv A X)\n"},
      {{"N", "q"}, "duv: no NewFiles definition in DUV.CFG has the tag Q\n"},
      {{"E"}, "duv: the main menu needs a terminal; a batch run needs an action (duv --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.err);
  }
  // This replaces the board with one that has no areas, which turns the same M action into an
  // error.
  MakeBoard(BasicCfg(), 0);
  EXPECT_EQ(Run({"M"}).err, "duv: no file areas in " + (root / "PB").string() + "/FILECFG.PRO\n");
}

TEST_F(DuvBinary, EmptyAreaTableIsErrorThreeAndLogged) {
  MakeBoard(BasicCfg(), 0);
  // The log is checked as well as the console: it must already be open when the empty area table
  // is found, so it holds both the command line and the error.
  RunResult r = Run({"M"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Error : No file areas defined !\n\n"), std::string::npos) << r.out;
  std::string log = FileBytes(root / "DUV.LOG");
  // The logged command line is the action, a space and the tag. Without a tag the space remains
  // before the line end.
  EXPECT_NE(log.find("DUV  DUV 1.2  -  command line : DUV M \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("DUV  Error : no file areas defined !\r\n"), std::string::npos) << log;
}

TEST_F(DuvBinary, ListTagErrorsAndUsage) {
  MakeBoard(BasicCfg());
  RunResult missing = Run({"A"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("\nList tag missing on command line !\n\n"), std::string::npos) << missing.out;

  RunResult at = Run({"F", "@"});  // the tag is echoed as typed, not read as a colour code
  EXPECT_NE(at.out.find("Error : Unknown FREQList tag \"@\" !\n"), std::string::npos) << at.out;

  // Action and tag are accepted in lower case, and the message shows the tag in upper case.
  RunResult unknown = Run({"n", "q"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.out.find("Error : Unknown NewFiles tag \"Q\" !\n\n"), std::string::npos) << unknown.out;

  // The runs above all append to the same log, so it is read once, after the last of them, and
  // must still hold the errors of the earlier ones.
  std::string log = FileBytes(root / "DUV.LOG");
  EXPECT_NE(log.find("DUV  Error : list tag missing on command line !\r\n"), std::string::npos);
  EXPECT_NE(log.find("DUV  Error : Unknown NewFiles tag \"Q\" !\r\n"), std::string::npos);
  // DateFormat 1: month.day.year, then the time.
  ASSERT_GE(log.size(), 18u);
  // The line starts as mm.dd.yy hh:mm, which puts the points at offsets 2 and 5, the space at 8
  // and the first colon at 11. The length check above keeps these reads inside the string.
  EXPECT_EQ(log[2], '.');
  EXPECT_EQ(log[5], '.');
  EXPECT_EQ(log[8], ' ');
  EXPECT_EQ(log[11], ':');

  // Z is no action letter, so the program prints its usage and still exits with 0. The tests below
  // use Z for a run that goes through the whole start-up but compiles no list.
  RunResult usage = Run({"Zulu"});
  EXPECT_EQ(usage.code, 0);
  EXPECT_NE(AfterLogo(usage.out).find("\nUsage : DUV [Action] [Tag]\n\nAction can be :  E  Edit areas\n"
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
  // Only the first letter of each argument counts, in either case: "Alpha Xyz" does the same as "A
  // X", and "orphans" the same as O.
  const Case cases[] = {
      {{"a", "x"}, "Compiling AllFiles X", "ALL.TXT"},       {{"A", "X"}, "Compiling AllFiles X", "ALL.TXT"},
      {{"Alpha", "Xyz"}, "Compiling AllFiles X", "ALL.TXT"}, {{"M"}, "Compiling missing list", "MISS.TXT"},
      {{"orphans"}, "Compiling orphans list", "ORPH.TXT"},
  };
  for (const Case& c : cases) {
    const std::string first = c.args[0], second = c.args.size() > 1 ? c.args[1] : "";
    SCOPED_TRACE(first + " " + second);
    // With the old list and log gone, their presence after the run proves that this run wrote
    // them.
    fs::remove(root / c.output);
    fs::remove(root / "DUV.LOG");
    RunResult r = Run(c.args);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(root / c.output));
    EXPECT_FALSE(fs::exists(root / "ALL2.TXT"));
    const std::string log = FileBytes(root / "DUV.LOG");
    // The command line is logged as typed, whereas the step logged below shows the tag in upper
    // case.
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
  // Each name is padded to 13 columns: FILE7.ZIP has 9 characters and gets 4 spaces. Numbers
  // divisible by 3 get no file on disk, so the listing mixes present files, each f bytes long,
  // with missing ones.
  for (int f = 0; f < 40; ++f) {
    const std::string name = "FILE" + std::to_string(f) + ".ZIP";
    listing += name + std::string(13 - name.size(), ' ') + "Description " + std::to_string(f) + "\r\n";
    if (f % 3) WriteFileBytes(root / "FILES" / name, std::string(static_cast<size_t>(f), 'x'));
  }
  for (int a = 1; a <= 3; ++a)
    WriteFileBytes(root / "FILES" / ("FILES" + std::to_string(a) + ".BBS"), listing);
  Run({"A", "X"});  // compiles the configuration cache, which the console says
  // This run without DUV_WORKERS is the reference for console, standard error and list that the
  // fixed counts must reproduce.
  RunResult automatic = Run({"A", "X"});
  ASSERT_EQ(automatic.code, 0) << automatic.out;
  const std::string list = FileBytes(root / "ALL.TXT");
  // FILE39.ZIP is the last entry and, as 39 is divisible by 3, a missing file, so finding it shows
  // that the listing was read to its end.
  ASSERT_NE(list.find("FILE39.ZIP"), std::string::npos);

  for (const char* good : {"1", "3", "64"}) {
    SCOPED_TRACE(good);
    fs::remove(root / "ALL.TXT");
    RunResult r = Run({"A", "X"}, true, {}, {{"DUV_WORKERS", good}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, automatic.out);
    EXPECT_EQ(r.err, automatic.err);
    // The comparison sits inside EXPECT_TRUE, so a mismatch does not print both complete lists.
    EXPECT_TRUE(FileBytes(root / "ALL.TXT") == list);
  }
  // 0 and 65 lie just outside the range. "4x" and "007" show that the whole text must be a plain
  // number: neither trailing characters nor leading zeros are accepted, although 7 itself is in
  // range.
  for (const char* bad : {"0", "65", "x", "4x", "-2", "007"}) {
    SCOPED_TRACE(bad);
    fs::remove(root / "ALL.TXT");
    fs::remove(root / "DUV.LOG");
    RunResult r = Run({"A", "X"}, true, {}, {{"DUV_WORKERS", bad}});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Error : DUV_WORKERS must be a number from 1 to 64 !\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("DUV_WORKERS is no count of threads from 1 to 64"), std::string::npos) << r.err;
    EXPECT_NE(FileBytes(root / "DUV.LOG").find("DUV  Error : DUV_WORKERS must be a number from 1 to 64 !"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root / "ALL.TXT"));
  }
}

TEST_F(DuvBinary, ProboardWithOrWithoutBackslashFindsTheBoard) {
  MakeBoard(BasicCfg());
  // With Z an exit code of 0 means that the board files were found and read, as each start-up
  // error ends with 1.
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
  // The exact size pins the layout of the cache: a change to what is stored, or to its size, shows
  // up here.
  EXPECT_EQ(fs::file_size(bcf), 32395u);

  // The console names the compile step only when it happens, so its absence shows that the cache
  // was used.
  RunResult second = Run({"Z"});
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out.find("Compiling DUV.CFG..."), std::string::npos) << second.out;

  // An edit makes the text newer than the cache (DOS times have 2 s steps).
  WriteFileBytes(root / "HOME" / "DUV.CFG", BasicCfg() + "BeepError=TRUE\r\n");
  // The test writes the text within moments of the cache, so the file times alone might not show
  // which is newer. Setting the time ten seconds ahead makes the order certain.
  fs::last_write_time(root / "HOME" / "DUV.CFG", fs::last_write_time(bcf) + std::chrono::seconds(10));
  RunResult third = Run({"Z"});
  EXPECT_EQ(third.code, 0);
  EXPECT_NE(third.out.find("Compiling DUV.CFG..."), std::string::npos);
}

TEST_F(DuvBinary, FaultyConfigReportsEveryLineAndLeavesTheCacheAlone) {
  MakeBoard(BasicCfg());
  // A good run first leaves a valid cache, whose bytes are compared at the end.
  ASSERT_EQ(Run({"Z"}).code, 0);
  fs::path bcf = root / "HOME" / "DUV.BCF";
  std::string before = FileBytes(bcf);

  WriteFileBytes(root / "HOME" / "DUV.CFG", BasicCfg() + "Bogus=1\r\nViewer\r\nWrong=2\r\nEnd\r\n");
  fs::last_write_time(root / "HOME" / "DUV.CFG", fs::last_write_time(bcf) + std::chrono::seconds(10));
  RunResult r = Run({"Z"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Unknown keyword BOGUS in DUV.CFG (line 8)."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error : unknown keyword WRONG found in a Viewer block (line 10)."), std::string::npos)
      << r.out;
  // A failed compile must not replace or cut short the cache of the last good configuration.
  EXPECT_EQ(FileBytes(bcf), before);
}

TEST_F(DuvBinary, UnwritableLogEndsTheRunWithAClearMessage) {
  std::string cfg = BasicCfg();
  // 7 is the length of "DUV.LOG". The directory NODIR is never created, so the log can be neither
  // opened nor created.
  cfg.replace(cfg.find("DUV.LOG"), 7, "NODIR/DUV.LOG");
  MakeBoard(cfg);
  RunResult r = Run({"Z"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.out.find("Error : "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DUV.LOG"), std::string::npos) << r.out;
  // Z would end with the usage page; its absence shows that the run stopped at the log error.
  EXPECT_EQ(r.out.find("Usage : DUV"), std::string::npos) << r.out;
}

TEST_F(DuvBinary, MenuWithoutATerminalFailsInsteadOfEndingSilently) {
  MakeBoard(BasicCfg());
  // No arguments and an explicit E both lead to the menu, and both must fail in the same way.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"E"}}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Error : The main menu needs a terminal !\n\n"), std::string::npos) << r.out;
  }
  EXPECT_NE(FileBytes(root / "DUV.LOG").find("DUV  Error : the main menu needs a terminal !\r\n"),
            std::string::npos);
}

}  // namespace

namespace {

// The web site: its options, a run from the command line and a failed one.
TEST_F(DuvBinary, HtmlSiteFromTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const Case bad[] = {
      {{"--base-url", "http://x/"}, "duv: --base-url and --max-level go with --html-site DIR\n"},
      {{"--max-level", "5"}, "duv: --base-url and --max-level go with --html-site DIR\n"},
      {{"--html-site", "W", "M"}, "duv: --html-site takes no action letter\n"},
      {{"--html-site", "W", "--max-level", "x"}, "duv: --max-level needs a level from 0 to 65535, not 'x'\n"},
      {{"--html-site", "W", "--max-level", "70000"}, "duv: --max-level needs a level from 0 to 65535"},
      {{"--html-site", ""}, "duv: --html-site needs a directory\n"},
      {{"--html-site"}, "duv: option --html-site"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    // These runs have no board and no PROBOARD, so exit code 2 shows that the options are checked
    // before either is needed.
    const RunResult r = Run(c.args, false);
    EXPECT_EQ(r.code, 2);
    // Only the start of standard error is compared, so an expected text may be a mere beginning,
    // as in the last row.
    EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << r.err;
  }
  EXPECT_NE(Run({"--help"}, false).out.find("--html-site DIR"), std::string::npos);

  MakeBoard(BasicCfg());
  // FILES1.BBS is the listing that MakeBoard gave to area 1, and ONE.ZIP lies in the file
  // directory of that area.
  WriteFileBytes(root / "FILES" / "FILES1.BBS", "ONE.ZIP      [00] The only file\r\n");
  WriteFileBytes(root / "FILES" / "ONE.ZIP", "1");
  // Only the parent of the site directory is made; the program has to create FILES itself.
  fs::create_directories(root / "WWW");
  const std::string site = (root / "WWW" / "FILES").string();
  const RunResult ok = Run({"--html-site", site, "--base-url", "http://bbs/f/", "--max-level", "0"});
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_NE(AfterLogo(ok.out).find("HTML site " + site + "\n1 : Area 1\n"), std::string::npos) << ok.out;
  EXPECT_NE(FileBytes(root / "WWW" / "FILES" / "AREA0001.HTM").find("<a href=\"http://bbs/f/ONE.ZIP\">"),
            std::string::npos);
  EXPECT_NE(FileBytes(root / "DUV.LOG").find("DUV  Writing HTML site " + site + "\r\n"), std::string::npos);

  // Here the parent is missing too. The run must fail and must not create NOWHERE on the way.
  const RunResult failed = Run({"--html-site", (root / "NOWHERE" / "FILES").string()});
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.out.find("Error : "), std::string::npos) << failed.out;
  EXPECT_FALSE(fs::exists(root / "NOWHERE"));
}

}  // namespace
