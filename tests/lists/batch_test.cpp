// The batch actions of the real program on a copy of the sample board, run as
// a nightly event runs them: standard output is a file, not a terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// SetUp gives each test its own copy of the board with an empty LISTS directory, so a list found
// after a run was written by that test. Run starts the program on the copy and leaves the text in
// out_ for the checks.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path board = fs::path(DUV_SAMPLE_BOARD);
    // GTEST_SKIP returns from SetUp, and the test body then does not run either.
    if (!fs::exists(board / "PB" / "FILECFG.PRO")) GTEST_SKIP() << "no sample board built";
    fs::copy(board, root_, fs::copy_options::recursive);
    fs::remove_all(root_ / "LISTS");
    fs::create_directory(root_ / "LISTS");
  }

  // Runs duv with the arguments; returns its exit code, its output in out_.
  int Run(const std::string& args) {
    // The single quotes keep the shell from eating the backslashes of the DOS paths. The cd makes
    // out.txt land in the board copy, where it is read back.
    const std::string cmd = "cd '" + root_.string() + "' && DUV_DRIVE_C='" + root_.string() +
                            "' PROBOARD='C:\\PB' DUV_HOME='C:\\DUV' TERM=dumb '" DUV_EXE "' " + args +
                            " > out.txt 2>&1 < /dev/null";
    const int status = std::system(cmd.c_str());
    out_ = FileBytes(root_ / "out.txt");
    // std::system returns a wait status, not an exit code. The -1 for a shell that did not exit
    // normally cannot be mistaken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Must stay declared before root_, whose initializer calls temp_.path().
  TempDir temp_{"duv-batch"};
  fs::path root_ = temp_.path();
  std::string out_;
};

TEST_F(BatchTest, EveryActionWritesItsFileWithPlainProgressLines) {
  struct Case {
    const char* args;
    const char* label;
    const char* file;
  };
  // The second row runs the same action as the first in lower case and checks the other file it
  // writes.
  const Case cases[] = {
      {"A X", "AllFiles X", "ALLFILES.TXT"}, {"a x", "AllFiles X", "OVERVIEW.TXT"},
      {"N X", "NewFiles X", "NEWFILES.TXT"}, {"F X", "FREQList X", "FREQ.LST"},
      {"M", "Missing list", "MISSING.TXT"},  {"O", "Orphan list", "ORPHANS.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Without this the second row could pass on the OVERVIEW.TXT left by the first run.
    fs::remove(root_ / "LISTS" / c.file);
    EXPECT_EQ(Run(c.args), 0) << out_;
    EXPECT_NE(out_.find(std::string("\n") + c.label + "\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("\n1 : Utilities & Tools\n"), std::string::npos) << out_;
    EXPECT_EQ(out_.find('\x1b'), std::string::npos) << "escape sequence in the output";
    const std::string list = FileBytes(root_ / "LISTS" / c.file);
    EXPECT_FALSE(list.empty());
    // The test i > 0 comes first, so a file starting with a line feed fails without reading
    // list[-1].
    for (size_t i = list.find('\n'); i != std::string::npos; i = list.find('\n', i + 1))
      ASSERT_TRUE(i > 0 && list[i - 1] == '\r') << c.file << ": bare line feed at " << i;
  }
}

TEST_F(BatchTest, ListThatCannotBeWrittenEndsWithAnErrorAndExitCode) {
  fs::remove_all(root_ / "LISTS");
  // A plain file in the place of the directory makes the path below it impossible to create, even
  // when the tests run as root.
  std::ofstream(root_ / "LISTS") << "not a directory";
  EXPECT_NE(Run("A X"), 0);
  EXPECT_NE(out_.find("Error : "), std::string::npos) << out_;
  EXPECT_NE(out_.find("ALLFILES.TXT"), std::string::npos) << out_;
}

// The lines of a nightly run: each file written named in DOS and on the
// host, an area's error on standard error too.
TEST_F(BatchTest, WroteLinesAndErrorsOnStandardError) {
  fs::remove(root_ / "FILES" / "SOUND" / "FILES.BBS");
  fs::create_directory(root_ / "FILES" / "SOUND" / "FILES.BBS");
  const std::string cmd = "cd '" + root_.string() + "' && DUV_DRIVE_C='" + root_.string() +
                          "' PROBOARD='C:\\PB' DUV_HOME='C:\\DUV' '" DUV_EXE
                          "' M > out.txt 2> err.txt < /dev/null";
  // The area that cannot be read is reported, yet the run as a whole still counts as successful.
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
  const std::string out = FileBytes(root_ / "out.txt"), err = FileBytes(root_ / "err.txt");
  EXPECT_NE(out.find("\nWrote C:\\LISTS\\MISSING.TXT (" + (root_ / "LISTS" / "MISSING.TXT").string() + ")\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Error : C:\\FILES\\SOUND\\FILES.BBS"), std::string::npos) << out;
  // rfind with position 0 matches at the very start only, so nothing may come before this message.
  EXPECT_EQ(err.rfind("duv: C:\\FILES\\SOUND\\FILES.BBS", 0), 0u) << err;
}

}  // namespace
