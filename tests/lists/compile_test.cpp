// The five compilers on a small board built in a temporary directory (drive C:),
// compared byte for byte with the files under tests/lists/golden/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/state.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/kill_points.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_board.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

// A fixed day keeps the compiled date and the new markers equal to the golden files, whenever the
// tests run.
const ListDay kToday{2024, 6, 15};

// DOS text from lines.
std::string Dos(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) out.append(l).append("\r\n");
  return out;
}

// Packs a date as DOS does: the year since 1980 from bit 25, the month from bit 21, the day from
// bit 16, and noon in the hour bits from bit 11. 2024-06-15 gives 44, 6, 15 and 12, together
// 0x58CF6000. The seven year bits reach from 1980 to 2107.
uint32_t DosStamp(int y, int m, int d) {
  return (static_cast<uint32_t>(y - 1980) << 25) | (static_cast<uint32_t>(m) << 21) |
         (static_cast<uint32_t>(d) << 16) | (12u << 11);
}

pbgen::AreaDesc Area(std::string name, std::string list, std::string files, uint16_t level,
                     std::array<uint8_t, 4> groups, uint8_t allGroups = 0, uint8_t cd = 0,
                     uint8_t dateFormat = 0) {
  pbgen::AreaDesc a;
  a.name = std::move(name);
  a.listPath = std::move(list);
  a.filePath = std::move(files);
  a.level = level;
  a.groups = groups;
  a.allGroups = allGroups;
  a.copyLocal = cd;
  a.dateFormat = dateFormat;
  return a;
}

// A console that is no terminal: plain lines only.
struct PipeBackend : plat::ScriptedBackend {
  bool IsInteractive() const override { return false; }
};

// Builds the board under root_, which the code under test sees as drive C:, and puts the settings
// into the globals g_settings and g_state. A test that needs another setting or board overwrites
// the field or the file after SetUp and before it calls a compiler.
class CompileTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    // File times are turned into local dates. With the zone fixed to UTC, and tzset making the C
    // library take it over, the dates do not depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    BuildBoard();
    g_state.systemDir = "C:\\PB\\";
    Settings& s = g_settings;
    s.DUVPath = "C:\\DUV\\";
    s.FilterPCB = true;
    s.CommaChar = ',';
    s.AllFilesDateFormat = 0;
    s.AllFilesDateSeparator = '-';
    s.AllFilesWriteDLCounters = true;
    s.AllFilesNewMarker = '*';
    s.AllFilesMissingString = "-- missing --";
    s.IgnoreFileCount = 2;
    s.IgnoreFile[0] = "FILES.BBS";
    s.IgnoreFile[1] = "*.bak";  // lower case: matches no directory name
    s.MissingList_fn = "C:\\OUT\\MISSING.TXT";
    s.MissingListScanCD = false;
    s.OrphanList_fn = "C:\\OUT\\ORPHANS.TXT";
    s.OrphanListScanCD = true;
    s.FreqListCount = 1;
    s.freqlists[0] = FreqListDef{'X', "C:\\OUT\\FREQ.TXT", 0, 5, 32767};
    s.AllFilesCount = 1;
    AllFilesDef& a = s.allfiles[0];
    a.Tag = 'X';
    a.fn = "C:\\OUT\\ALLFILES.TXT";
    a.LHead = "LHEAD.INC";
    a.LFoot = "LFOOT.INC";
    a.AHead = "AHEAD.INC";
    a.AFoot = "AFOOT.INC";
    a.Overview = "C:\\OUT\\OVERVIEW.TXT";
    a.OHead = "OHEAD.INC";
    a.OLine = "OLINE.INC";
    a.OFoot = "OFOOT.INC";  // not on the disk
    a.Group = 1;
    a.MinLevel = 0;
    a.MaxLevel = 32767;
    // Counted from kToday, the 15th, README of the 12th is three days old and still gets the new
    // marker, while TOOL.EXE of the 11th does not.
    a.NewDays = 3;
    s.NewFilesCount = 1;
    NewFilesDef& n = s.newfiles[0];
    n.Tag = 'X';
    n.fn = "C:\\OUT\\NEWFILES.TXT";
    n.LHead = "LHEAD.INC";
    n.LFoot = "LFOOT.INC";
    n.AHead = "AHEAD.INC";
    n.AFoot = "AFOOT.INC";
    n.Group = 0;
    n.MinLevel = 0;
    n.MaxLevel = 32767;
    n.NewDays = 3;
  }

  // Writes a file below drive C:. A stamp of 0 leaves the time of writing; any other is set
  // through the DOS path, so "CD/EXTRA.TXT" would become "C:\CD\EXTRA.TXT". Apart from OUT, the
  // directories are not made in this fixture, so the helper relies on WriteFileBytes to create
  // them.
  void File(const std::string& rel, std::string_view bytes, uint32_t stamp = 0) {
    WriteFileBytes(root_ / rel, bytes);
    if (stamp != 0) {
      std::string dos = "C:\\" + rel;
      for (char& c : dos)
        if (c == '/') c = '\\';
      ASSERT_TRUE(plat::SetFileDosTime(dos, stamp)) << rel;
    }
  }

  // Each area stands for a different case, and the golden files depend on the exact names, sizes
  // and dates. A change here means new golden files and new expected lines in the tests that spell
  // them out.
  void BuildBoard() {
    pbgen::BoardDesc board;
    // The @X0E in front of the name is gone from the progress line "3 : Utilities", which the test
    // without a terminal expects.
    board.areas[3] = Area("@X0EUtilities", "C:\\FILES\\UTILS\\FILES.BBS", "C:\\FILES\\UTILS\\", 10,
                          {1, 0, 0, 0}, 0, 0, 2);
    board.areas[4] = Area("CD-ROM Shareware", "C:\\CD\\FILES.BBS", "C:\\CD", 0, {0, 0, 0, 0}, 1, 1);
    // The directory of the list does not exist, but the file directory does and holds two files.
    board.areas[5] = Area("Broken area", "C:\\NOWHERE\\FILES.BBS", "C:\\FILES\\BROKEN\\", 20, {1, 0, 0, 0});
    // 40000 lies above the MaxLevel of 32767 and does not fit a signed 16-bit number; read as one
    // it would turn negative and look like a low level.
    board.areas[6] = Area("Sysop only", "C:\\FILES\\SYSOP\\FILES.BBS", "C:\\FILES\\SYSOP\\", 40000,
                          {1, 0, 0, 0});
    board.areas[7] = Area("Group two", "C:\\FILES\\GROUP2\\FILES.BBS", "C:\\FILES\\GROUP2", 5, {0, 0, 0, 2});
    // The group number is in the last of the four slots, so a check of the first slot alone would
    // miss it.
    board.areas[8] = Area("Old CD copy", "C:\\FILES\\OLDCD.BBS", "", 10, {1, 0, 0, 0}, 0, 0, 2);
    File("PB/FILECFG.PRO", pbgen::BuildFileCfg(board));

    // Covers a comment line, a description that has to be wrapped, a "+" continuation, names
    // without an extension and two files that are not on the disk, GONE.ZIP and NOTES.
    File("FILES/UTILS/FILES.BBS",
         Dos({"; Utilities for the sysop",
              "DUVDOS10.ZIP [05] Editor for FILES.BBS files, with a description that is too long "
              "for one line",
              "             +second line", "README       Read me first",
              "GONE.ZIP     [123] Not on the disk any more", "NOTES        Notes without extension",
              "TOOL.EXE     A tool stored in lower case"}));
    File("FILES/UTILS/DUVDOS10.ZIP", std::string(123834, 'z'), DosStamp(2024, 6, 15));
    File("FILES/UTILS/README", std::string(999, 'r'), DosStamp(2024, 6, 12));
    // Listed as TOOL.EXE but stored in lower case, so it is found only by a lookup that ignores
    // case.
    File("FILES/UTILS/tool.exe", std::string(2000000, 't'), DosStamp(2024, 6, 11));
    // Neither this file nor OLD.BAK is named in FILES.BBS, which makes both candidates for the
    // orphan report.
    File("FILES/UTILS/ORPHAN.TXT", "o");
    File("FILES/UTILS/OLD.BAK", "b");

    // The two sizes add up to 3000000000, more than a signed 32-bit total can hold. The files on
    // the disk have one byte each, so a size taken from the disk instead of the line would show.
    File("CD/FILES.BBS", Dos({"BIGFILE1.ISO 1500000000 [07] First big image",
                              "BIGFILE2.ISO 1500000000 Second big image", "LOST.ISO     100 Lost image"}));
    File("CD/bigfile1.iso", "1", DosStamp(2024, 6, 15));
    File("CD/BIGFILE2.ISO", "2", DosStamp(1999, 12, 31));
    File("CD/EXTRA.TXT", "x");

    File("FILES/BROKEN/B.ZIP", "b");
    File("FILES/BROKEN/A.ZIP", "a");

    File("FILES/SYSOP/FILES.BBS", "");
    File("FILES/SYSOP/SECRET.TXT", "s");

    File("FILES/GROUP2/FILES.BBS", Dos({"NEW.ZIP      [02] Brand new, dated in the future"}));
    // Dated two days after kToday, so its age in days is negative.
    File("FILES/GROUP2/NEW.ZIP", std::string(5000, 'n'), DosStamp(2024, 6, 17));

    // The area has no file directory, so the size and date can only come from the line itself.
    File("FILES/OLDCD.BBS", Dos({"OLDCD.ZIP    45678 06-01-24 [11] Old CD file"}));

    // A field is as wide as its placeholder, counting the tilde, the @ signs and the letter:
    // "~@@@@@@d" takes 8 columns.
    File("DUV/LHEAD.INC", Dos({"File list, compiled ~@@@@@@d", "", "====="}));
    File("DUV/AHEAD.INC", Dos({"Area ~@@e : ~@@@@@@@@@@@@@@@@@@d level ~@@a"}));
    File("DUV/AFOOT.INC", Dos({"~@@@@a files ~@@@b dl ~@@@@@@@@@@@@c bytes avg ~@@@f", ""}));
    // The end of the line tries tildes that start no known field: a doubled one, one before an
    // unused letter and one with nothing after it.
    File("DUV/LFOOT.INC", Dos({"Total ~@@@@a files ~@@@b dl ~@@@@@@@@@@@@c bytes avg ~@@@f ~~ ~Z ~"}));
    File("DUV/OHEAD.INC", Dos({"", "O"}));
    File("DUV/OLINE.INC", Dos({"~@@e ~@@@@@@@@@@@@@@@@@@d ~@@@@a ~@@@@@@@@@@@@c"}));
    fs::create_directories(root_ / "OUT");
  }

  // The output compared with its golden file; a differing output is kept
  // next to the build for inspection.
  void ExpectGolden(const std::string& outRel, const std::string& golden) {
    const std::string actual = FileBytes(root_ / outRel);
    const std::string expected = FileBytes(fs::path(DUV_SOURCE_DIR) / "tests/lists/golden" / golden);
    // An empty output fails even if the golden file is empty or could not be read.
    if (actual.empty() || actual != expected) {
      const fs::path keep = fs::path(DUV_BINARY_DIR) / "lists-actual" / golden;
      WriteFileBytes(keep, actual);
      ADD_FAILURE() << golden << " differs; the output is in " << keep;
    }
  }

  // Must stay declared before root_, which is initialized from it.
  TestBoard board_{"duv-lists"};  // drive C:
  fs::path root_ = board_.root();
};

TEST_F(CompileTest, OutputsMatchTheirGoldenFiles) {
  struct Case {
    const char* what;
    std::function<int()> run;
    const char* output;
    const char* golden;
  };
  const Case cases[] = {
      {"FREQList, wildcard lines", [] { return CompileFreqList(g_settings.freqlists[0], g_settings); },
       "OUT/FREQ.TXT", "freq-format0.txt"},
      {"FREQList, bare paths",
       [] {
         g_settings.FREQListFormat = 1;
         return CompileFreqList(g_settings.freqlists[0], g_settings);
       },
       "OUT/FREQ.TXT", "freq-format1.txt"},
      {"missing files", [] { return CompileMissingList(g_settings); }, "OUT/MISSING.TXT", "missing.txt"},
      {"orphans", [] { return CompileOrphanList(g_settings); }, "OUT/ORPHANS.TXT", "orphans.txt"},
      {"AllFiles", [] { return CompileAllFiles(g_settings.allfiles[0], g_settings, kToday); },
       "OUT/ALLFILES.TXT", "allfiles.txt"},
      {"AllFiles overview", [] { return CompileAllFiles(g_settings.allfiles[0], g_settings, kToday); },
       "OUT/OVERVIEW.TXT", "overview.txt"},
      {"NewFiles without counters",
       [] {
         g_settings.AllFilesWriteDLCounters = false;
         return CompileNewFiles(g_settings.newfiles[0], g_settings, kToday);
       },
       "OUT/NEWFILES.TXT", "newfiles.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases change g_settings before they compile. Putting the copy back after each case
    // keeps the order of the table from mattering.
    const Settings saved = g_settings;
    EXPECT_EQ(c.run(), kListOk);
    ExpectGolden(c.output, c.golden);
    g_settings = saved;
  }
}

// Columns and rows count from 1. The screen must be left the same way by a report and by a tagged
// list, with the cursor below the drawing.
TEST_F(CompileTest, CompileScreenIsLeftWithTheCursorOnRow10) {
  ASSERT_EQ(CompileMissingList(g_settings), kListOk);
  EXPECT_EQ(ScreenText(18, 5, 12), "  Compiling ");
  EXPECT_EQ(AttrAt(18, 5), 0x70);
  EXPECT_EQ(ScreenText(30, 5, 12), "Missing list");
  EXPECT_EQ(AttrAt(30, 5), 0x71);
  EXPECT_EQ(ScreenRow(8), std::string(80, '\xC4'));
  EXPECT_EQ(ScreenRow(7), "      8 : Old CD copy");  // the last area processed
  // Six blanks come before the area number, so column 7 is the "8".
  EXPECT_EQ(AttrAt(7, 7), 0x0F);
  EXPECT_EQ(CharAt(1, 1), 0xDA);
  EXPECT_EQ(CharAt(17, 6), 0xD9);
  EXPECT_EQ(plat::Con().screen.x, 1);
  EXPECT_EQ(plat::Con().screen.y, 10);

  ASSERT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListOk);
  EXPECT_EQ(ScreenText(30, 5, 10), "AllFiles X");
  // "AllFiles X" fills columns 30 to 39; the last one is the tag, which has an attribute of its
  // own.
  EXPECT_EQ(AttrAt(39, 5), 0x79);
  EXPECT_EQ(plat::Con().screen.y, 10);
}

TEST_F(CompileTest, WithoutTerminalPlainLinesAndTheSameFile) {
  plat::LeaveFullScreen(false);
  auto pipe = std::make_unique<PipeBackend>();
  // The console takes over the backend in the next line, so a plain pointer is kept to read the
  // lines. It is valid as long as the backend is not replaced.
  PipeBackend* p = pipe.get();
  plat::Con().backend = std::move(pipe);

  ASSERT_EQ(CompileFreqList(g_settings.freqlists[0], g_settings), kListOk);
  // The last line names the file written, in DOS and on the host.
  const std::vector<std::string> expected = {
      "FREQList X",      "3 : Utilities",
      "5 : Broken area", "7 : Group two",
      "8 : Old CD copy", "Wrote C:\\OUT\\FREQ.TXT (" + (root_ / "OUT" / "FREQ.TXT").string() + ")"};
  EXPECT_EQ(p->lines, expected);
  EXPECT_FALSE(plat::Con().fullScreen);
  ExpectGolden("OUT/FREQ.TXT", "freq-format0.txt");
}

TEST_F(CompileTest, EmptyReportNameWritesNothingAndKeepsTheScreen) {
  g_settings.MissingList_fn.clear();
  g_settings.OrphanList_fn.clear();
  // The mark would be overwritten if a compiler drew its screen before it looked at the empty
  // name.
  plat::Con().screen.At(5, 5).ch = '#';
  EXPECT_EQ(CompileMissingList(g_settings), kListOk);
  EXPECT_EQ(CompileOrphanList(g_settings), kListOk);
  EXPECT_TRUE(fs::is_empty(root_ / "OUT"));
  EXPECT_EQ(CharAt(5, 5), '#');
  EXPECT_EQ(plat::Con().screen.y, 10);
}

TEST_F(CompileTest, FailedRunKeepsThePreviousListAndNamesTheFile) {
  File("OUT/ALLFILES.TXT", "old list\r\n");
  // The list itself could be written; only the overview has no directory to go to. The failure
  // must still leave the old list in place.
  g_settings.allfiles[0].Overview = "C:\\NODIR\\OVERVIEW.TXT";
  EXPECT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListFailed);
  EXPECT_EQ(FileBytes(root_ / "OUT/ALLFILES.TXT"), "old list\r\n");
  // The old list is the one entry in OUT, so the failed run left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "OUT"), fs::directory_iterator{}), 1);
  EXPECT_NE(ScreenRow(10).find("OVERVIEW.TXT"), std::string::npos) << ScreenRow(10);
  EXPECT_EQ(ScreenRow(10).rfind("Error : ", 0), 0u) << ScreenRow(10);

  // Without the area configuration the run must fail before any report appears under its final
  // name.
  fs::remove(root_ / "PB/FILECFG.PRO");
  EXPECT_EQ(CompileOrphanList(g_settings), kListFailed);
  EXPECT_NE(ScreenRow(10).find("FILECFG.PRO"), std::string::npos) << ScreenRow(10);
  EXPECT_FALSE(fs::exists(root_ / "OUT/ORPHANS.TXT"));
}

}  // namespace

namespace {

// The one-scan check of a whole area must agree with the per-entry lookup.
TEST_F(CompileTest, AreaScanAgreesWithPerEntryCheck) {
  File("SCAN/EXACT.ZIP", std::string(10, 'e'), DosStamp(2001, 2, 3));
  File("SCAN/lower.zip", std::string(20, 'l'), DosStamp(2002, 3, 4));
  File("SCAN/Mixed.txt", std::string(30, 'm'), DosStamp(2003, 4, 5));
  File("SCAN/mixed.TXT", std::string(40, 'm'), DosStamp(2004, 5, 6));
  File("SCAN/BOTH.DAT", std::string(50, 'b'), DosStamp(2005, 6, 7));
  File("SCAN/both.dat", std::string(60, 'b'), DosStamp(2006, 7, 8));
  File("SCAN/NOEXT", std::string(70, 'n'), DosStamp(2007, 8, 9));
  // The on-disk names differ in case in several ways: MIXED.TXT has two candidates and no exact
  // match, BOTH.DAT has an exact match beside a lower-case one. Distinct sizes and dates show
  // which file was picked. "GONE", ".." and "EXACT.ZI" are names that no file here has.
  const char* names[][2] = {{"EXACT", "ZIP"}, {"LOWER", "ZIP"}, {"MIXED", "TXT"}, {"BOTH", "DAT"},
                            {"NOEXT", ""},    {"GONE", "ZIP"},  {"..", ""},       {"EXACT", "ZI"}};
  // From inside the directory, so that C:\ (the root) and the current
  // directory of C: cannot be taken for each other.
  const fs::path cwd = fs::current_path();
  fs::current_path(root_ / "SCAN");
  // The directory with and without its final backslash, the root of the drive, the drive alone and
  // no path at all.
  for (const char* path : {"C:\\SCAN\\", "C:\\SCAN", "C:\\", "C:", ""}) {
    for (int layout = 0; layout <= 4; ++layout) {
      FileCfgRecord area;
      area.name = "Scan";
      area.filePath = path;
      EntryList scanned;
      for (const auto& n : names) {
        auto e = std::make_unique<FileEntry>();
        e->name = n[0];
        e->extension = n[1];
        // Size 99 and the date 1-2-3 belong to none of the files, so a field that one way
        // overwrites and the other leaves alone shows up as a difference.
        e->size = 99;
        e->day = 1;
        e->month = 2;
        e->year = 3;
        scanned.entries.push_back(std::move(e));
      }
      // A text line in the list has no file to look up; the scan gets it along with the rest and
      // must leave it as the per-entry way does.
      auto text = std::make_unique<FileEntry>();
      text->flags = kEntryText;
      scanned.entries.push_back(std::move(text));
      EntryList single;
      // The copies must be made before CheckAreaEntries changes the originals, so that both ways
      // start from the same values.
      for (const auto& e : scanned.entries) single.entries.push_back(std::make_unique<FileEntry>(*e));

      CheckAreaEntries(scanned, area, LayoutFromNumber(layout));
      for (auto& e : single.entries)
        if (e->NeedsStatusCheck()) CheckFileStatus(*e, area, LayoutFromNumber(layout));
      for (int i = 0; i < single.Count(); ++i) {
        SCOPED_TRACE(std::string(path) + " layout " + std::to_string(layout) + " " + single[i].FileName());
        EXPECT_EQ(scanned[i].flags, single[i].flags);
        EXPECT_EQ(scanned[i].size, single[i].size);
        EXPECT_EQ(scanned[i].day, single[i].day);
        EXPECT_EQ(scanned[i].month, single[i].month);
        EXPECT_EQ(scanned[i].year, single[i].year);
      }
    }
  }
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  fs::current_path(cwd);
}

}  // namespace

namespace {

// Board files come from the sysop and other tools: odd ones must never crash
// or hang a compile.
TEST_F(CompileTest, OddBoardFilesNeverBreakACompile) {
  pbgen::BoardDesc board;
  // The two paths are the wrong way round: a directory where the list should be, and a file where
  // the directory should be.
  board.areas[1] = Area("Dir as list", "C:\\FILES", "C:\\FILES\\UTILS\\FILES.BBS", 0, {});
  board.areas[2] = Area("Garbage", "C:\\JUNK\\FILES.BBS", "C:\\JUNK", 0, {});
  board.areas[3] = Area("x", "", "", 0, {});
  std::string cfg = pbgen::BuildFileCfg(board);
  // The new bytes are as many as the old ones, so everything behind them keeps its offset.
  cfg.replace(2 * 266, 240, std::string(240, '\x07'));  // no zero bytes at all
  cfg += std::string(100, '\xFF');                      // and a torn last record
  File("PB/FILECFG.PRO", cfg);
  // Starts with control characters, then a "+" line that has no entry before it to continue.
  std::string junk = "\x01\x02\r\n+orphan continuation\r\n|\r\n";
  // Longer than 65535 characters, the most a 16-bit length can count.
  junk += std::string(70000, 'A') + "\r\n";
  // The length 42 is given because the text holds a zero byte, at which a plain C string would
  // end; it must be changed along with the text. The twenty nines are more than 64 bits can hold.
  junk += std::string("NUL\0NAME.ZIP 99999999999999999999 [ab] x\r\n", 42);
  // The 0x1A is the DOS end-of-file character, with more text behind it. SHORT.ZIP stands before
  // it and must still reach the list.
  junk += "SHORT.ZIP 12-3 [\r\n\x1a after the end\r\n";
  File("JUNK/FILES.BBS", junk);
  fs::create_directories(root_ / "DUV" / "INCDIR");
  g_settings.allfiles[0].AHead = "INCDIR";  // an include "file" that is a directory
  g_settings.allfiles[0].Group = 0;
  // 32767 days before kToday is in the 1930s, earlier than 1980, the first year a DOS date can
  // express.
  g_settings.newfiles[0].NewDays = 32767;

  EXPECT_EQ(CompileFreqList(g_settings.freqlists[0], g_settings), kListOk);
  EXPECT_EQ(CompileMissingList(g_settings), kListOk);
  EXPECT_EQ(CompileOrphanList(g_settings), kListOk);
  EXPECT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListOk);
  EXPECT_EQ(CompileNewFiles(g_settings.newfiles[0], g_settings, kToday), kListOk);
  const std::string all = FileBytes(root_ / "OUT/ALLFILES.TXT");
  // The usual area header starts with "Area ", so its absence shows that the unusable include was
  // treated as having no text.
  EXPECT_EQ(all.find("Area "), std::string::npos) << "a directory as include file";
  EXPECT_NE(all.find("SHORT.ZIP"), std::string::npos) << all.substr(0, 600);
  size_t footers = 0;
  // AFOOT.INC and LFOOT.INC contain "dl " once each, so every footer written counts once.
  for (size_t i = all.find("dl "); i != std::string::npos; i = all.find("dl ", i + 1)) ++footers;
  EXPECT_EQ(footers, 4u) << "three areas and the list total";
}

}  // namespace

namespace {

// "C:\" ends in a backslash like any other path: the orphan search must look
// at the root of the drive, not at the current directory of C:.
// Uploads whose names DOS cannot hold are listed in a section of their own,
// their names as on the disk, control characters shown as "?".
TEST_F(CompileTest, OrphanReportListsNamesDosCannotHold) {
  // KEPT.ZIP is the one listed file. Of the other five, the one starting with a dot is left out of
  // the report, which gives the total of 4.
  File("LONG/FILES.BBS", "KEPT.ZIP     listed\r\n");
  for (const char* name :
       {"KEPT.ZIP", "ORPHAN.ZIP", "a long name.txt", "x.tar.gz", "evil\nname", ".hidden long"})
    File(std::string("LONG/") + name, "x");
  pbgen::BoardDesc board;
  board.areas[1] = Area("Long names", "C:\\LONG\\FILES.BBS", "C:\\LONG", 0, {});
  File("PB/FILECFG.PRO", pbgen::BuildFileCfg(board));
  ASSERT_EQ(CompileOrphanList(g_settings), kListOk);
  const std::string report = FileBytes(root_ / "OUT/ORPHANS.TXT");
  EXPECT_NE(report.find("\r\n\r\nORPHAN.ZIP\r\n\r\n Files whose names DOS cannot hold\r\n"
                        "a long name.txt\r\nevil?name\r\nx.tar.gz\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("KEPT.ZIP"), std::string::npos);
  EXPECT_EQ(report.find("hidden"), std::string::npos);
  EXPECT_NE(report.find(" Total : 4 orphan files."), std::string::npos) << report;
}

TEST_F(CompileTest, OrphanSearchOfADriveRootArea) {
  File("ROOT.TXT", "r");
  const fs::path cwd = fs::current_path();
  fs::current_path(root_ / "FILES" / "SYSOP");  // holds SECRET.TXT
  for (const char* path : {"C:\\", "C:", "\\"}) {
    SCOPED_TRACE(path);
    pbgen::BoardDesc board;
    // NOLIST.BBS does not exist, so no file counts as listed and ROOT.TXT must come up as an
    // orphan. SECRET.TXT would appear if one of the paths were resolved against the current
    // directory.
    board.areas[1] = Area("Root", "C:\\NOLIST.BBS", path, 0, {});
    File("PB/FILECFG.PRO", pbgen::BuildFileCfg(board));
    EXPECT_EQ(CompileOrphanList(g_settings), kListOk);
    const std::string report = FileBytes(root_ / "OUT/ORPHANS.TXT");
    EXPECT_NE(report.find("\r\nROOT.TXT\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("SECRET.TXT"), std::string::npos) << report;
  }
  fs::current_path(cwd);
}

}  // namespace

namespace {

// Without the counter column a missing file's columns are 28 wide, and the
// description goes on 28 columns in; an unknown date format drops the date
// from every entry line but keeps the new marker, the size and the indent.
TEST_F(CompileTest, AllFilesLinesWithoutCountersOrDate) {
  g_settings.AllFilesWriteDLCounters = false;
  g_settings.AllFilesDateFormat = 3;
  ASSERT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListOk);
  // The added line feed lets the first line be found by the same "\n" + line search as the others.
  const std::string list = "\n" + FileBytes(root_ / "OUT/ALLFILES.TXT");
  const std::string indent(28, ' ');
  // The sizes are rounded: 123834 / 1024 is 120.9, shown as 121k, and 2000000 / 1048576 is 1.907,
  // shown as 1.9M; 999 stays in bytes. Without the date the description starts after 20 columns,
  // but its continuation still after 28. README, having no extension, is printed with a dot.
  const std::string lines[] = {
      "File list, compiled         ",
      "GONE.ZIP     -- missing --  Not on the disk any more",
      "DUVDOS10.ZIP * 121k Editor for FILES.BBS files, with a ",
      indent + "description that is too long for one line",
      indent + "second line",
      "README.      * 999b Read me first",
      "TOOL.EXE       1.9M A tool stored in lower case",
  };
  for (const std::string& line : lines)
    EXPECT_NE(list.find("\n" + line + "\r\n"), std::string::npos) << line << "\n" << list;
}

}  // namespace

namespace {

// A run whose overview cannot be completed (the disk fills up at its fsync)
// replaces neither file: the list and the overview are committed together.
TEST_F(CompileTest, AllFilesReplacesListAndOverviewTogether) {
  File("OUT/ALLFILES.TXT", "old list\r\n");
  File("OUT/OVERVIEW.TXT", "old overview\r\n");
  // Static, so that the lambda can count without capturing anything. The initializer runs once per
  // process, hence the separate reset for a repeated test.
  static int syncs = 0;
  syncs = 0;
  // Only Sync steps are counted, and the second one reports a full disk; the other steps go
  // through.
  plat::SetFsFaultHook(
      [](plat::FsStep step) { return step == plat::FsStep::Sync && ++syncs == 2 ? ENOSPC : 0; });
  const int status = CompileAllFiles(g_settings.allfiles[0], g_settings, kToday);
  // Removed before the checks, so that no later file operation meets the fault.
  plat::SetFsFaultHook(nullptr);
  EXPECT_EQ(status, kListFailed);
  EXPECT_EQ(FileBytes(root_ / "OUT/ALLFILES.TXT"), "old list\r\n");
  EXPECT_EQ(FileBytes(root_ / "OUT/OVERVIEW.TXT"), "old overview\r\n");
  EXPECT_EQ(HiddenFiles(root_ / "OUT"), 0);
}

// A nightly compile killed at every step of its writes: each output whole,
// old or new, and nothing left behind once the next run is through.
TEST_F(CompileTest, AllFilesKilledAtEveryStep) {
  // An undisturbed run first supplies the new contents that the killed runs are compared with.
  ASSERT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListOk);
  const std::string newList = FileBytes(root_ / "OUT/ALLFILES.TXT");
  const std::string newOverview = FileBytes(root_ / "OUT/OVERVIEW.TXT");
  auto reset = [&] {
    File("OUT/ALLFILES.TXT", "old list\r\n");
    File("OUT/OVERVIEW.TXT", "old overview\r\n");
  };
  reset();
  const int points = ForEachKillPoint(
      [&] {
        // _exit ends the process at once, without exit handlers or test cleanup; the code 4 marks
        // a compile that failed instead of being killed.
        if (CompileAllFiles(g_settings.allfiles[0], g_settings, kToday) != kListOk) _exit(4);
      },
      [&](int n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        const std::string list = FileBytes(root_ / "OUT/ALLFILES.TXT");
        const std::string over = FileBytes(root_ / "OUT/OVERVIEW.TXT");
        // The two files are checked separately, since a kill between the two replacements may
        // leave a new list beside the old overview.
        EXPECT_TRUE(list == "old list\r\n" || list == newList) << list.size();
        EXPECT_TRUE(over == "old overview\r\n" || over == newOverview) << over.size();
        // Moving the times back an hour makes leftovers of the killed run look old to the next
        // one, which must clear them away.
        for (const auto& e : fs::directory_iterator(root_ / "OUT"))
          fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        ASSERT_EQ(CompileAllFiles(g_settings.allfiles[0], g_settings, kToday), kListOk);
        EXPECT_EQ(HiddenFiles(root_ / "OUT"), 0);
        reset();
      });
  // Guards against a loop that passes because hardly any step was ever interrupted.
  EXPECT_GT(points, 4);
}

}  // namespace

namespace {

// A FIFO or a device as an area's FILES.BBS: the nightly run neither hangs
// nor reads without end; it says which file it could not read and goes on
// with the other areas.
TEST_F(CompileTest, NonRegularFilesBbsIsReportedAndTheRunGoesOn) {
  plat::LeaveFullScreen(false);
  auto pipe = std::make_unique<PipeBackend>();
  PipeBackend* p = pipe.get();
  plat::Con().backend = std::move(pipe);
  fs::remove(root_ / "FILES/UTILS/FILES.BBS");
  // mkfifo fails on an existing name, hence the removal above. A plain open for reading would wait
  // here for a writer that never comes.
  ASSERT_EQ(mkfifo((root_ / "FILES/UTILS/FILES.BBS").c_str(), 0644), 0);
  pbgen::BoardDesc board;
  // Area 7 is put into group 1 here, the group the AllFiles list asks for, so that its file can
  // prove the run got past the two bad areas.
  board.areas[3] = Area("Utilities", "C:\\FILES\\UTILS\\FILES.BBS", "C:\\FILES\\UTILS\\", 10, {1, 0, 0, 0});
  board.areas[4] = Area("Zeros", "/dev/zero", "C:\\CD", 0, {1, 0, 0, 0});
  board.areas[7] = Area("Group two", "C:\\FILES\\GROUP2\\FILES.BBS", "C:\\FILES\\GROUP2", 5, {1, 0, 0, 0});
  File("PB/FILECFG.PRO", pbgen::BuildFileCfg(board));
  const std::function<int()> runs[] = {
      [] { return CompileMissingList(g_settings); },
      [] { return CompileOrphanList(g_settings); },
      [] { return CompileAllFiles(g_settings.allfiles[0], g_settings, kToday); },
      [] { return CompileNewFiles(g_settings.newfiles[0], g_settings, kToday); },
  };
  for (const auto& run : runs) {
    p->lines.clear();
    EXPECT_EQ(run(), kListOk);
    const std::vector<std::string> errors = {
        "Error : C:\\FILES\\UTILS\\FILES.BBS: not a regular file (area 3 read as empty)",
        "Error : /dev/zero: not a regular file (area 4 read as empty)"};
    for (const std::string& e : errors)
      EXPECT_NE(std::find(p->lines.begin(), p->lines.end(), e), p->lines.end()) << e;
    // On to the last area; then only the lines of the files written.
    const auto last = std::find(p->lines.begin(), p->lines.end(), "7 : Group two");
    // Stops here if the line is missing, because last + 1 below would step past the end.
    ASSERT_NE(last, p->lines.end());
    EXPECT_EQ(
        std::count_if(last + 1, p->lines.end(), [](const std::string& l) { return l.starts_with("Wrote "); }),
        p->lines.end() - last - 1);
  }
  EXPECT_NE(FileBytes(root_ / "OUT/ALLFILES.TXT").find("NEW.ZIP"), std::string::npos);
  // Area 3 was read as empty, so its files count as listed nowhere and DUVDOS10.ZIP turns up as an
  // orphan.
  EXPECT_NE(FileBytes(root_ / "OUT/ORPHANS.TXT").find("DUVDOS10.ZIP"), std::string::npos);
}

}  // namespace
