// `duv M` on a copy of the sample board with the report going to a FIFO, a
// character device or standard output: written there in place, as the DOS
// board wrote lists to PRN; the device stays what it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char kTitle[] = " Missing files list   -   Compiled by DUV\r\n";

class ListToDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path board = fs::path(DUV_SAMPLE_BOARD);
    ASSERT_TRUE(fs::exists(board / "DUV")) << board;
    fs::copy(board, root, fs::copy_options::recursive);
    fs::copy_file(DUV_EXE, root / "DUV" / "duv");
  }
  // `duv M` with MissingList_fn naming target; its exit code, its output in out.
  int RunMissingList(const std::string& target) {
    std::string cfg = FileBytes(root / "DUV" / "DUV.CFG");
    const size_t at = cfg.find("MissingList_fn");
    EXPECT_NE(at, std::string::npos);
    cfg.replace(at, cfg.find('\n', at) - at, "MissingList_fn = " + target + "\r");
    std::ofstream(root / "DUV" / "DUV.CFG", std::ios::binary) << cfg;
    fs::remove(root / "DUV" / "DUV.BCF");  // compiled again within the same second
    const std::string cmd = "cd '" + root.string() + "' && DUV_DRIVE_C='" + root.string() +
                            "' PROBOARD='C:\\PB' timeout 60 DUV/duv M > out.txt 2>&1 < /dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    out = FileBytes(root / "out.txt");
    return WEXITSTATUS(status);
  }

  const TempDir temp{"duv-listdev"};
  const fs::path& root = temp.path();
  std::string out;
};

TEST_F(ListToDevice, StandardOutputGetsTheReport) {
  EXPECT_EQ(RunMissingList("/dev/stdout"), 0) << out;
  EXPECT_NE(out.find(kTitle), std::string::npos) << out;
  EXPECT_NE(out.find(" End of missing files report.\r\n"), std::string::npos) << out;
}

TEST_F(ListToDevice, AFifoWithAReaderAndACharacterDeviceAreWrittenInPlace) {
  const fs::path fifo = root / "report.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(RunMissingList(fifo.string()), 0) << out;
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(reader);
  EXPECT_NE(got.find(kTitle), std::string::npos) << got;
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  EXPECT_EQ(RunMissingList("/dev/null"), 0) << out;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ListToDevice, AFifoWithoutAReaderFailsAtOnce) {
  const fs::path fifo = root / "nobody.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(RunMissingList(fifo.string()), 1) << out;
  EXPECT_NE(out.find("a FIFO without a reader"), std::string::npos) << out;
}

}  // namespace
