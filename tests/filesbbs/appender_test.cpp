// Appending to another area's FILES.BBS within one command: one backup, one
// read, then only bytes added at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/writer.h"
#include "platform/dosfs.h"
#include "tests/filesbbs/fb_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_settings.h"

namespace fs = std::filesystem;

namespace {

FileEntry Entry(const std::string& name, const std::string& desc) {
  FileEntry e;
  e.name = name;
  e.extension = "ZIP";
  e.size = 1234;
  e.day = 29;
  e.month = 7;
  e.year = 97;
  e.lines = {desc};
  return e;
}

class Appender : public ::testing::Test {
 protected:
  ScopedSettings settings_;  // default settings for each test
  void SetUp() override {
    g_settings.BackupFILESBBS = true;
    g_settings.CDROMDateSeparator = '-';
  }
  ScratchDir dir;
  std::string path = dir / "FILES.BBS";
};

TEST_F(Appender, BacksUpOnceAndAddsEachEntryInTheTargetsLayout) {
  const std::string old = "OLD.ZIP      29-07-97 old";  // FDE, no line end, an end mark
  WriteFileBytes(path, old + "\x1A");
  FilesBbsAppender appender(FilesBbsRulesOf(g_settings));
  appender.Prepare(path);
  EXPECT_EQ(appender.LayoutOf(path), FilesBbsLayout::FDE);
  const FileEntry a = Entry("A", "first"), b = Entry("B", "second");
  const FileEntry* one[] = {&a};
  const FileEntry* two[] = {&b};
  appender.Append(path, 2, one);
  WriteFileBytes(dir / "FILES.BAK", "the backup of this command");
  appender.Append(path, 2, two);
  EXPECT_EQ(FileBytes(path), old + "\r\nA.ZIP        29-07-97 first\r\nB.ZIP        29-07-97 second\r\n");
  EXPECT_EQ(FileBytes(dir / "FILES.BAK"), "the backup of this command");  // not made again

  // Someone else appended meanwhile: their lines stay, ours follow them.
  { std::ofstream(path, std::ios::app | std::ios::binary) << "C.ZIP        29-07-97 theirs"; }
  appender.Append(path, 2, one);
  EXPECT_EQ(FileBytes(path).substr(old.size()),
            "\r\nA.ZIP        29-07-97 first\r\nB.ZIP        29-07-97 second\r\n"
            "C.ZIP        29-07-97 theirs\r\nA.ZIP        29-07-97 first\r\n");
}

TEST_F(Appender, ATargetThatCannotTakeEntriesIsRefusedBeforehand) {
  WriteFileBytes(path, "KEEP.ZIP     keep\r\n");
  chmod(path.c_str(), 0444);
  FilesBbsAppender appender(FilesBbsRulesOf(g_settings));
  EXPECT_THROW(appender.Prepare(path), plat::IoError);
  EXPECT_EQ(FileBytes(path), "KEEP.ZIP     keep\r\n");
  EXPECT_FALSE(fs::exists(dir / "FILES.BAK"));

  // A missing file is created with its directories, without a backup.
  const std::string fresh = dir / "NEW/SUB/FILES.BBS";
  appender.Prepare(fresh);
  EXPECT_EQ(FileBytes(fresh), "");
  EXPECT_EQ(appender.LayoutOf(fresh), FilesBbsLayout::FE);
  EXPECT_FALSE(fs::exists(dir / "NEW/SUB/FILES.BAK"));
}

}  // namespace
