// `duv U` on a copy of the sample board: the update batch file in DUVPath
// runs, the program exits with 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(DuvUpdate, RunsDuvupdatBatFromDuvPathAndExitsWithZero) {
  const fs::path board = fs::path(DUV_SAMPLE_BOARD);
  ASSERT_TRUE(fs::exists(board / "DUV")) << board;
  const TempDir temp("duv-update");
  const fs::path& root = temp.path();
  for (const char* dir : {"PB", "DUV"})
    fs::copy(board / dir, root / dir, fs::copy_options::recursive);
  fs::copy_file(DUV_EXE, root / "DUV" / "duv");
  // A shell script as Linux sysops write it; it runs in the start directory.
  std::ofstream(root / "DUV" / "DUVUPDAT.BAT") << "echo \"update $#\" > updated.txt\necho from the batch file\n";

  const std::string cmd = "cd '" + root.string() + "' && DUV_DRIVE_C='" + root.string() +
                          "' PROBOARD='C:\\PB' DUV/duv U > out.txt 2>&1 < /dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream updated(root / "updated.txt");
  std::string line;
  EXPECT_TRUE(std::getline(updated, line));
  EXPECT_EQ(line, "update 0");
  std::ifstream out(root / "out.txt");
  const std::string text((std::istreambuf_iterator<char>(out)), {});
  EXPECT_NE(text.find("from the batch file\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);  // no terminal: plain text
}

}  // namespace
