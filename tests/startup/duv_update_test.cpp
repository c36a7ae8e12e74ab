// `duv U` on a copy of the sample board: the update batch file in DUVPath
// runs, the program exits with 0; a failing batch file is a failure, and a
// DOS text (CR LF, Ctrl-Z) runs as the sysop meant it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class DuvUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path board = fs::path(DUV_SAMPLE_BOARD);
    ASSERT_TRUE(fs::exists(board / "DUV")) << board;
    for (const char* dir : {"PB", "DUV"}) fs::copy(board / dir, root / dir, fs::copy_options::recursive);
    fs::copy_file(DUV_EXE, root / "DUV" / "duv");
    fs::create_directory(root / "tmp");
  }
  void Batch(const std::string& bytes, bool executable = false) {
    std::ofstream(root / "DUV" / "DUVUPDAT.BAT", std::ios::binary) << bytes;
    fs::permissions(root / "DUV" / "DUVUPDAT.BAT", fs::perms::owner_exec,
                    executable ? fs::perm_options::add : fs::perm_options::remove);
  }
  // The exit code of `duv U`; its console output in out.
  int Run() {
    const std::string cmd = "cd '" + root.string() + "' && DUV_DRIVE_C='" + root.string() + "' TMPDIR='" +
                            (root / "tmp").string() +
                            "' PROBOARD='C:\\PB' DUV/duv U > out.txt 2>&1 < /dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    out = FileBytes(root / "out.txt");
    return WEXITSTATUS(status);
  }
  std::string Log() const { return FileBytes(root / "DUV" / "DUV.LOG"); }

  const TempDir temp{"duv-update"};
  const fs::path& root = temp.path();
  std::string out;
};

TEST_F(DuvUpdate, RunsDuvupdatBatFromDuvPathAndExitsWithZero) {
  // A shell script as Linux sysops write it; it runs in the start directory.
  Batch("echo \"update $#\" > updated.txt\necho from the batch file\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(root / "updated.txt"), "update 0\n");
  EXPECT_NE(out.find("from the batch file\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);  // no terminal: plain text
  EXPECT_EQ(Log().find("Error"), std::string::npos) << Log();
}

TEST_F(DuvUpdate, AFailingBatchFileEndsWithOneAndNamesItsExitStatus) {
  struct Case {
    const char* script;
    int status;
  };
  for (const Case& c : {Case{"echo part > updated.txt\nexit 3\n", 3}, Case{"kill -TERM $$\n", 143}}) {
    fs::remove(root / "DUV" / "DUV.LOG");
    Batch(c.script);
    EXPECT_EQ(Run(), 1) << c.script;
    const std::string line = "Error : DUVUPDAT.BAT ended with exit status " + std::to_string(c.status) + " !";
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(Log().find("DUV  " + line + "\r\n"), std::string::npos) << Log();
  }
}

TEST_F(DuvUpdate, ADosTextRunsFromACopyWithUnixLineEnds) {
  // CR LF line ends and a Ctrl-Z at the end, as a DOS editor saved it; with
  // and without the execute bit (then its #! line must work too).
  const std::string dos = "#!/bin/sh\r\nx=ok\r\necho \"$x\" > updated.txt\r\nexit 0\r\n\x1A";
  for (bool executable : {false, true}) {
    fs::remove(root / "updated.txt");
    Batch(dos, executable);
    EXPECT_EQ(Run(), 0) << out;
    EXPECT_EQ(FileBytes(root / "updated.txt"), "ok\n") << executable;
    EXPECT_EQ(FileBytes(root / "DUV" / "DUVUPDAT.BAT"), dos);  // the sysop's file stays
  }
  EXPECT_TRUE(fs::is_empty(root / "tmp"));  // the copy is gone afterwards
}

TEST_F(DuvUpdate, TheSampleBoardsOwnBatchFileRuns) {
  EXPECT_EQ(Run(), 0) << out;
  EXPECT_NE(out.find("Updating the file base of the sample board\n"), std::string::npos) << out;
}

}  // namespace
