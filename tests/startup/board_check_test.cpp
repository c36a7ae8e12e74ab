// duv --check on a copy of the sample board: a good board passes and nothing
// on it changes; a broken one fails with every problem named.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Copies the sample board to c below a temporary directory and runs the program on it as a child
// process. The tests alter the copy, call Check and compare out_ and err_ with literal text, so
// the wording and column spacing of the report are part of what they pin down.
class BoardCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path board = fs::path(DUV_SAMPLE_BOARD);
    // A skip in SetUp also keeps the test body from running, so no test meets a missing copy.
    if (!fs::exists(board / "PB" / "FILECFG.PRO")) GTEST_SKIP() << "no sample board built";
    fs::copy(board, root_ / "c", fs::copy_options::recursive);
  }

  // duv --check with the board's three variables (and more before them).
  int Check(const std::string& moreEnv = "") {
    const fs::path c = root_ / "c";
    // The shell changes to root_, so out.txt and err.txt land beside c and never show up in a
    // Snapshot. moreEnv comes before the three fixed assignments; env lets the last one win, so it
    // can add variables but not replace these. With /dev/null as input the program reads end of
    // file instead of waiting for a key.
    const std::string cmd = "cd '" + root_.string() + "' && env -u DUV_HOME " + moreEnv + " DUV_DRIVE_C='" +
                            c.string() + "' PROBOARD='C:\\PB' DUV_HOME='" + (c / "DUV").string() +
                            "' '" DUV_EXE "' --check > out.txt 2> err.txt < /dev/null";
    const int status = std::system(cmd.c_str());
    out_ = FileBytes(root_ / "out.txt");
    err_ = FileBytes(root_ / "err.txt");
    // The exit code is only meaningful after a normal end; -1 lies outside 0 to 255 and so matches
    // no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Every file and directory of the board with its size and time.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "c")) {
      const auto t = fs::last_write_time(e.path()).time_since_epoch().count();
      // A directory's time moves when an entry is added or removed, so its own record can reveal a
      // change in what it holds.
      m[e.path().string()] = (e.is_regular_file() ? std::to_string(e.file_size()) : "dir") + " " +
                             std::to_string(t);
    }
    return m;
  }

  TempDir temp_{"duv-check"};
  // Initialised from temp_, so it must stay declared after it.
  fs::path root_ = temp_.path();
  std::string out_, err_;
};

TEST_F(BoardCheck, TheSampleBoardIsUsableAndStaysAsItWas) {
  fs::remove_all(root_ / "c" / "DUV" / "TEMP");  // the start-up would create it; the check must not
  // Taken after TEMP is removed, so a TEMP made by the check would appear as an extra key.
  const auto before = Snapshot();
  ASSERT_EQ(Check(), 0) << out_ << err_;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(err_, "");
  const std::string c = (root_ / "c").string();
  // The lines are looked for one by one, in no set order, and other output may stand between them.
  // The closing newline pins the end of each line. In area 1 the 8 entries are the 6 present plus
  // the 2 missing; the 2 not listed come on top.
  for (const std::string& line : std::vector<std::string>{
           "Drive C:      DUV_DRIVE_C=" + c + " (exists)\n",
           "PROBOARD      C:\\PB\\ is " + c + "/PB (DUV_DRIVE_C=" + c + ")\n",
           "DUV.CFG       " + c + "/DUV/DUV.CFG (found, no errors)\n",
           "DUV.BCF       " + c + "/DUV/DUV.BCF (missing: the next start compiles DUV.CFG)\n",
           "TempPath      C:\\DUV\\TEMP\\ is " + c + "/DUV/TEMP (DUV_DRIVE_C=" + c +
               ") (missing: the next start creates it)\n",
           "Area 1        Utilities & Tools\n",
           "  FILES.BBS   C:\\FILES\\UTILS\\FILES.BBS is " + c + "/FILES/UTILS/FILES.BBS (DUV_DRIVE_C=" + c +
               ") (found, layout FE, 8 entries)\n",
           "  files       6 present, 2 missing, 2 not listed\n", "Area 4        Games CD-ROM (volume 1)\n",
           std::string("  FILES.BBS   C:\\FILES\\SYSOP\\FILES.BBS is ") + c +
               "/FILES/SYSOP/FILES.BBS (DUV_DRIVE_C=" + c + ") (not there yet: saving the area creates it)\n",
           std::string("\nThe board is usable.\n")})
    EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
  EXPECT_EQ(out_.find("Area 3 "), std::string::npos) << "an empty record slot is no area";
}

TEST_F(BoardCheck, ACachedCompileShowsAsCurrentThenStaleAfterAnEdit) {
  // A normal run with the operand M, not a check, leaves the compiled DUV.BCF behind. The shell
  // expands $PWD after the cd, so it is the board's copy.
  ASSERT_EQ(std::system(("cd '" + (root_ / "c").string() +
                         "' && DUV_DRIVE_C=\"$PWD\" PROBOARD='C:\\PB' DUV_HOME=\"$PWD/DUV\" '" DUV_EXE
                         "' M >/dev/null 2>&1 </dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(Check(), 0) << out_;
  EXPECT_NE(out_.find("/DUV/DUV.BCF (current)\n"), std::string::npos) << out_;
  const fs::path cfg = root_ / "c" / "DUV" / "DUV.CFG";
  // The time is set relative to DUV.BCF, so the configuration is 10 seconds newer whatever the
  // clock says or however coarse the file times are. A stale compile is only reported: the check
  // still exits with 0.
  fs::last_write_time(cfg, fs::last_write_time(root_ / "c" / "DUV" / "DUV.BCF") + std::chrono::seconds(10));
  ASSERT_EQ(Check(), 0) << out_;
  EXPECT_NE(out_.find("/DUV/DUV.BCF (stale: the next start compiles DUV.CFG)\n"), std::string::npos) << out_;
}

TEST_F(BoardCheck, ABrokenBoardFailsWithEveryProblemNamed) {
  const fs::path c = root_ / "c";
  fs::remove(c / "PB" / "CONFIG.PRO");
  const std::string cfg = FileBytes(c / "DUV" / "DUV.CFG");
  const std::string bogusLine = std::to_string(std::count(cfg.begin(), cfg.end(), '\n') + 1);
  std::ofstream(c / "DUV" / "DUV.CFG", std::ios::app) << "Bogus=1\r\n";
  fs::remove_all(c / "FILES" / "DOCS");             // area 5: no directory
  fs::remove(c / "FILES" / "SOUND" / "FILES.BBS");  // area 6: FILES.BBS unreadable
  // A directory in the file's place makes reading fail even for root, whom permission bits would
  // not stop.
  fs::create_directory(c / "FILES" / "SOUND" / "FILES.BBS");
  const auto before = Snapshot();
  ASSERT_EQ(Check("DUV_DRIVE_D=/nonexistent/d"), 1) << out_;
  EXPECT_EQ(Snapshot(), before);
  const std::string cs = c.string();
  // Keeps everything from the heading to the end of the output, so a further problem or any
  // trailing text fails the comparison. Without the heading, rfind gives npos, adding 1 wraps to
  // 0, and the whole output is compared and shown.
  const std::string problems = out_.substr(out_.rfind("\n5 problems:\n") + 1);
  EXPECT_EQ(problems,
            "5 problems:\n"
            "  DUV_DRIVE_D=/nonexistent/d: no such directory\n"
            "  C:\\PB\\CONFIG.PRO is " +
                cs + "/PB/CONFIG.PRO (DUV_DRIVE_C=" + cs +
                "): No such file or directory\n"
                "  DUV.CFG: Unknown keyword BOGUS in DUV.CFG (line " +
                bogusLine +
                ").\n"
                "  area 5: C:\\FILES\\DOCS\\ is " +
                cs + "/FILES/DOCS (DUV_DRIVE_C=" + cs +
                "): no such directory\n"
                "  area 6: C:\\FILES\\SOUND\\FILES.BBS is " +
                cs + "/FILES/SOUND/FILES.BBS (DUV_DRIVE_C=" + cs + "): Is a directory\n")
      << out_;
}

TEST_F(BoardCheck, WithoutTheVariablesItSaysWhichAreMissing) {
  // Check would set the very variables this test needs unset, so the command is built here, with
  // both streams going to out.txt.
  const std::string cmd = "cd '" + root_.string() +
                          "' && env -u PROBOARD -u DUV_HOME -u DUV_DRIVE_C '" DUV_EXE
                          "' --check > out.txt 2>&1 < /dev/null";
  const int status = std::system(cmd.c_str());
  out_ = FileBytes(root_ / "out.txt");
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Without DUV_HOME the program looks for DUV.CFG beside its own executable, so the expected
  // message depends on where that was built and on no DUV.CFG lying there.
  const std::string exeDir = fs::path(DUV_EXE).parent_path().string();
  const std::string problems = out_.substr(out_.rfind("\n2 problems:\n") + 1);
  EXPECT_EQ(problems,
            "2 problems:\n"
            "  PROBOARD is not set: it names ProBoard's system directory, e.g. PROBOARD='C:\\PB'\n"
            "  " +
                exeDir + "/DUV.CFG: No such file or directory\n")
      << out_;
}

}  // namespace
