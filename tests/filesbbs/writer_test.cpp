/*
 * Checks the bytes the writer produces and what is left on disk when a save or an append goes
 * well, fails or is cut short. Small builders make entries and lists; the format tests compare
 * strings, and the rest work on real files in a scratch directory. The failure tests share one
 * rule: whatever stops a save, a file it was replacing is afterwards whole, old or new. Settings
 * go into g_settings before FilesBbsRulesOf() reads them.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "platform/dosfs.h"
#include "tests/filesbbs/fb_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_points.h"
#include "tests/support/listing_files.h"
#include "tests/support/screen_text.h"

namespace {

namespace fs = std::filesystem;
using L = FilesBbsLayout;

FileEntry MakeFile(std::string name, std::string ext, int32_t size, uint8_t d, uint8_t m, uint8_t y,
                   uint8_t counter, std::vector<std::string> lines) {
  FileEntry e;
  e.name = std::move(name);
  e.extension = std::move(ext);
  e.size = size;
  e.day = d;
  e.month = m;
  e.year = y;
  e.downloadCounter = counter;
  e.lines = std::move(lines);
  e.flags = kEntryPresent;
  return e;
}

FileEntry MakeText(std::vector<std::string> lines) {
  FileEntry e;
  e.flags = kEntryText;
  e.lines = std::move(lines);
  return e;
}

// Takes the entries by value and moves each into its own heap object, which the list owns.
// taggedCount is not adjusted, so pass untagged entries.
EntryList ListOf(std::vector<FileEntry> entries) {
  EntryList list;
  for (FileEntry& e : entries) list.entries.push_back(std::make_unique<FileEntry>(std::move(e)));
  return list;
}

// Enough entries for several blocks and buffers of the writer.
EntryList ManyEntries(int n) {
  // In the FE layout without counters one entry comes to 31 bytes: 13 for the padded name, 16 for
  // the description and 2 for the line end. So 2000 entries make 62,000 bytes and 3000 make
  // 93,000.
  EntryList list;
  for (int i = 0; i < n; ++i)
    list.entries.push_back(std::make_unique<FileEntry>(
        MakeFile("F" + std::to_string(i), "ZIP", i, 1, 1, 1, 0, {"some description"})));
  return list;
}

class WriterTest : public ScriptedScreenTest {
 protected:
  void SetUp() override { ScriptedScreenTest::SetUp(); }
};

// The name field is padded to 13 columns and the size right-aligned in 8. A size of 123456789 is
// wider and pushes the rest along instead of being cut. With an unknown date format the date goes
// together with its blank, leaving just the size. The firstSpace character replaces a leading
// blank of a description line, the first line included: " lead" becomes "#lead".
TEST_F(WriterTest, EntryLinesByteForByte) {
  const FileEntry duv = MakeFile("DUVDOS10", "ZIP", 123834, 29, 7, 97, 7,
                                 {"Editor for FILES.BBS", "second", " indented"});
  const FileEntry readme = MakeFile("README", "", 5, 1, 2, 3, 0, {"x"});
  const FileEntry big = MakeFile("BIG", "ISO", 123456789, 31, 12, 24, 99, {"y"});
  const FileEntry bare = MakeFile("A", "ZIP", 0, 0, 0, 0, 0, {});
  const FileEntry lead = MakeFile("LEAD", "TXT", 5, 0, 0, 0, 0, {" lead"});
  struct Case {
    const char* what;
    const FileEntry* entry;
    L layout;
    uint8_t dateFormat;
    bool counters;
    char extChar, firstSpace, dateSep;
    std::string expected;
  } cases[] = {
      {"FE, defaults", &duv, L::FE, 2, false, '+', '\xFF', '-',
       "DUVDOS10.ZIP Editor for FILES.BBS\r\n+second\r\n+\xFFindented\r\n"},
      {"FDSE day-month-year with counter", &duv, L::FDSE, 2, true, '+', ' ', '-',
       "DUVDOS10.ZIP 29-07-97   123834 [07] Editor for FILES.BBS\r\n+second\r\n+ indented\r\n"},
      {"FSDE month-day-year", &duv, L::FSDE, 0, false, '|', ' ', '/',
       "DUVDOS10.ZIP   123834 07/29/97 Editor for FILES.BBS\r\n|second\r\n| indented\r\n"},
      {"FSE", &duv, L::FSE, 0, false, '+', '#', '-',
       "DUVDOS10.ZIP   123834 Editor for FILES.BBS\r\n+second\r\n+#indented\r\n"},
      {"FDE year-month-day", &duv, L::FDE, 1, false, '+', ' ', '.',
       "DUVDOS10.ZIP 97.07.29 Editor for FILES.BBS\r\n+second\r\n+ indented\r\n"},
      {"unknown date format leaves the date out", &readme, L::FDSE, 4, true, '+', ' ', '-',
       "README.             5 [00] x\r\n"},
      {"no extension keeps its dot", &readme, L::FDE, 2, false, '+', ' ', '-', "README.      01-02-03 x\r\n"},
      {"size wider than eight columns", &big, L::FSDE, 2, true, '+', ' ', '-',
       "BIG.ISO      123456789 31-12-24 [99] y\r\n"},
      {"no description lines", &bare, L::FE, 0, true, '+', ' ', '-', "A.ZIP        [00] \r\n"},
      {"a first line that starts with a blank", &lead, L::FSE, 0, false, '+', '#', '-',
       "LEAD.TXT            5 #lead\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All four settings are written on each pass, because g_settings keeps the values of the case
    // before; the rules are taken from it afterwards.
    g_settings.WriteDLCounters = c.counters;
    g_settings.ExtendedDescChar = c.extChar;
    g_settings.FirstSpaceChar = c.firstSpace;
    g_settings.CDROMDateSeparator = c.dateSep;
    EXPECT_EQ(FormatEntry(*c.entry, c.dateFormat, c.layout, FilesBbsRulesOf(g_settings)), c.expected);
  }
}

TEST_F(WriterTest, TextEntriesAndRanges) {
  g_settings.FirstSpaceChar = '#';  // applies to descriptions only
  const EntryList list = ListOf(
      {MakeText({"comment", "", " two"}), MakeText({}), MakeFile("A", "ZIP", 1, 1, 1, 1, 0, {"a"})});
  // Text lines gain one blank in front, so " two" comes out with two blanks, and a text entry
  // without lines still takes up one line.
  EXPECT_EQ(FormatEntries(list, 0, 2, 0, L::FE, FilesBbsRulesOf(g_settings)),
            " comment\r\n \r\n  two\r\n \r\nA.ZIP        a\r\n");
  // The range includes both ends, which makes a start just after the end an empty one.
  EXPECT_EQ(FormatEntries(list, 2, 1, 0, L::FE, FilesBbsRulesOf(g_settings)), "");
  EXPECT_EQ(FormatEntries(list, 1, 1, 0, L::FE, FilesBbsRulesOf(g_settings)), " \r\n");
}

// The extension becomes BAK, or BKP if it is BAK already in either case, so the backup does not
// land on the listing itself. A dot in a directory name does not count: for C:\BBS.OLD\FILES the
// name has no extension and .BAK is appended.
TEST_F(WriterTest, BackupNames) {
  struct Case {
    const char* path;
    const char* backup;
  } cases[] = {
      {"C:\\BBS\\FILES.BBS", "C:\\BBS\\FILES.BAK"},     {"C:\\BBS\\FILES.BAK", "C:\\BBS\\FILES.BKP"},
      {"C:\\BBS\\files.bak", "C:\\BBS\\files.BKP"},     {"C:\\BBS\\FILES", "C:\\BBS\\FILES.BAK"},
      {"C:\\BBS.OLD\\FILES", "C:\\BBS.OLD\\FILES.BAK"}, {"C:\\BBS\\LIST.", "C:\\BBS\\LIST.BAK"},
      {"/srv/bbs/FILES.BBS", "/srv/bbs/FILES.BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupFileName(c.path), c.backup) << c.path;
}

TEST_F(WriterTest, SaveCreatesMissingDirectories) {
  ScratchDir dir;
  const std::string path = dir / "NEW/AREA/FILES.BBS";
  const EntryList list = ListOf({MakeFile("A", "ZIP", 1, 2, 3, 4, 5, {"a"})});
  // Backups are on, yet there is no old file to copy, so no FILES.BAK may appear.
  g_settings.BackupFILESBBS = true;
  SaveFilesBbs(list, path, 2, L::FDE, FilesBbsRulesOf(g_settings));
  EXPECT_EQ(FileBytes(path), "A.ZIP        02-03-04 a\r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "NEW/AREA/FILES.BAK"));
}

TEST_F(WriterTest, SaveKeepsABackupAndThePermissionBits) {
  ScratchDir dir;
  const std::string path = dir / "FILES.BBS";
  WriteFileBytes(path, "OLD.ZIP      old\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileBytes(dir / "FILES.BAK", "older backup\r\n");
  const EntryList list = ListOf({MakeFile("NEW", "ZIP", 1, 1, 1, 1, 0, {"new"})});

  g_settings.BackupFILESBBS = false;
  SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings));
  EXPECT_EQ(FileBytes(dir / "FILES.BAK"), "older backup\r\n");

  // The save above replaced the listing, so the old content goes back in; the next backup can then
  // be told from the new listing.
  WriteFileBytes(path, "OLD.ZIP      old\r\n");
  g_settings.BackupFILESBBS = true;
  SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings));
  EXPECT_EQ(FileBytes(path), "NEW.ZIP      new\r\n");
  EXPECT_EQ(FileBytes(dir / "FILES.BAK"), "OLD.ZIP      old\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A write that the file system refuses half-way (here: a file size limit)
// raises the error and leaves the old file as it was, with no stray temporary.
TEST_F(WriterTest, FailedWriteLeavesTheOldFileIntact) {
  ScratchDir dir;
  const std::string path = dir / "FILES.BBS";
  const std::string old = "OLD.ZIP      old\r\n";
  WriteFileBytes(path, old);
  const EntryList list = ManyEntries(2000);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Crossing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error the writer can report.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit drops, so the old value can be restored without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings));
  } catch (const plat::IoError&) {
    threw = true;
  }
  // Restored before the checks, since the limit and the signal setting hold for the whole process.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(FileBytes(path), old);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(WriterTest, TruncatedListIsNeverSaved) {
  ScratchDir dir;
  const std::string path = dir / "FILES.BBS";
  WriteFileBytes(path, "KEEP.ZIP     k\r\n");
  EntryList list = ListOf({MakeFile("A", "ZIP", 1, 1, 1, 1, 0, {"a"})});
  // Marks one entry as lost on reading. Saving such a list would remove that entry from the file
  // for good, so the save must throw.
  list.droppedEntries = 1;
  EXPECT_THROW(SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings)), plat::IoError);
  EXPECT_EQ(FileBytes(path), "KEEP.ZIP     k\r\n");
}

TEST_F(WriterTest, AppendUsesTheTargetsLayout) {
  ScratchDir dir;
  const std::string path = dir / "FILES.BBS";
  // No line end after the last line, then an end-of-file mark.
  WriteFileBytes(path, " head\r\nOLD.ZIP        1234 29-07-97 old\x1A");
  // The existing line has a number and then a date, which is FSDE, so 99 is written before
  // 01-08-97.
  const FileEntry add = MakeFile("NEW", "ZIP", 99, 1, 8, 97, 3, {"new", "more"});
  const FileEntry* entries[] = {&add};
  g_settings.BackupFILESBBS = true;
  // The end mark has to go and a line end has to come first: the reader stops at Ctrl-Z, and
  // without the CR LF the new entry would join the last line.
  AppendEntries(path, 2, entries, FilesBbsRulesOf(g_settings));
  EXPECT_EQ(FileBytes(path),
            " head\r\nOLD.ZIP        1234 29-07-97 old\r\n"
            "NEW.ZIP            99 01-08-97 new\r\n+more\r\n");
  EXPECT_EQ(FileBytes(dir / "FILES.BAK"), " head\r\nOLD.ZIP        1234 29-07-97 old\x1A");
}

TEST_F(WriterTest, AppendCreatesAMissingFileWithoutBackup) {
  ScratchDir dir;
  FileCfgRecord target;
  target.listPath = dir / "SUB/FILES.BBS";
  target.dateFormat = 0;
  g_settings.BackupFILESBBS = true;
  const FileEntry entry = MakeFile("NEW", "ZIP", 99, 1, 8, 97, 3, {"new"});
  const FileEntry* one[] = {&entry};
  AppendEntries(target.listPath, target.dateFormat, one, FilesBbsRulesOf(g_settings));
  // A missing file has no layout to follow, so the entry is written as FE, without size and date.
  EXPECT_EQ(FileBytes(target.listPath), "NEW.ZIP      new\r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "SUB/FILES.BAK"));
}

// A disk that fills up at any write of a save with BackupFILESBBS on: the old
// backup or the new one, whole; the old FILES.BBS or the new one, whole.
TEST_F(WriterTest, FullDiskDuringASaveKeepsTheBackupWhole) {
  ScratchDir dir;
  const std::string path = dir / "FILES.BBS";
  const std::string old(100000, 'o');  // several blocks and buffers
  const std::string oldBackup = "older backup\r\n";
  const EntryList list = ManyEntries(3000);
  const std::string saved = FormatEntries(list, 0, list.Count() - 1, 0, L::FE, FilesBbsRulesOf(g_settings));
  g_settings.BackupFILESBBS = true;
  // Static, because the hook is a lambda without captures, which can still reach static variables.
  static int failAt = 0, seen = 0;
  // Each pass fails one write later than the last. The loop ends at the first save that succeeds,
  // which means failAt has gone past its last write.
  for (failAt = 1;; ++failAt) {
    SCOPED_TRACE("full at write " + std::to_string(failAt));
    WriteFileBytes(path, old);
    WriteFileBytes(dir / "FILES.BAK", oldBackup);
    seen = 0;
    plat::SetFsFaultHook(
        [](plat::FsStep step) { return step == plat::FsStep::Write && ++seen == failAt ? ENOSPC : 0; });
    bool threw = false;
    try {
      SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings));
    } catch (const plat::IoError&) {
      threw = true;
    }
    plat::SetFsFaultHook(nullptr);
    const std::string backup = FileBytes(dir / "FILES.BAK");
    EXPECT_TRUE(backup == oldBackup || backup == old) << backup.size();
    EXPECT_EQ(FileBytes(path), threw ? old : saved);
    EXPECT_EQ(HiddenFiles(dir.path()), 0);
    if (!threw) break;
  }
  // At least two different writes have failed before a save succeeded, so the loop did test more
  // than the first one.
  EXPECT_GT(failAt, 2);
}

// A save killed at every step of its write path (SIGKILL, nothing can clean
// up): each file is whole, old or new, and the next save leaves no temporary.
TEST_F(WriterTest, SaveKilledAtEveryStep) {
  ScratchDir dir;
  const std::string path = dir / "FILES.BBS";
  const std::string old(100000, 'o');
  const std::string oldBackup = "older backup\r\n";
  const EntryList list = ManyEntries(3000);
  const std::string saved = FormatEntries(list, 0, list.Count() - 1, 0, L::FE, FilesBbsRulesOf(g_settings));
  g_settings.BackupFILESBBS = true;
  // Puts back the starting state, which the first run needs, and each further run too once the
  // check has saved over it.
  auto reset = [&] {
    WriteFileBytes(path, old);
    WriteFileBytes(dir / "FILES.BAK", oldBackup);
  };
  reset();
  const int points = ForEachKillPoint(
      [&] { SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings)); },
      [&](int n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        const std::string now = FileBytes(path);
        const std::string backup = FileBytes(dir / "FILES.BAK");
        // The two files are checked separately, because a kill between their replacements may
        // leave a new backup beside the old listing.
        EXPECT_TRUE(now == old || now == saved) << now.size();
        EXPECT_TRUE(backup == oldBackup || backup == old) << backup.size();
        // A killed run's temporaries go with the next save of the same files.
        for (const auto& e : fs::directory_iterator(dir.path()))
          fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        SaveFilesBbs(list, path, 0, L::FE, FilesBbsRulesOf(g_settings));
        EXPECT_EQ(HiddenFiles(dir.path()), 0);
        reset();
      });
  EXPECT_GT(points, 4);
}

}  // namespace
