// Copy, hurl, move and the HurlWizard on a board of three areas: the one
// being edited and a target on the disk, and a target on another file system
// (/dev/shm) in another FILES.BBS layout.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "duv/state.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/small_tmpfs.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

namespace {

// Makes missing parent directories and overwrites a file that is there already.
void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A test calls Open first, since Tag indexes the list that Open loads, then makes the files,
// pushes the keys and runs the command. The second file system matters because a rename cannot
// cross over to it: a hurl there has to copy the file and delete the source.
class Transfer : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    char tmpl[] = "/dev/shm/duv-hurl-XXXXXX";
    // The skip leaves SetUp here with shm and oldCwd still empty, but TearDown runs all the same;
    // that is why it tests both.
    if (!mkdtemp(tmpl)) GTEST_SKIP() << "no /dev/shm for a second file system";
    shm = tmpl;
    other = fs::path(shm) / "OTHER";
    oldCwd = fs::current_path();
    fs::create_directories(root / "START");
    fs::current_path(root / "START");
    g_settings.CDROMDateSeparator = '-';
    g_settings.ExtendedDescChar = '+';
    g_settings.FirstSpaceChar = ' ';
    g_state.systemDir = root.path().string() + "/";
    g_state.startDir = (root / "START").string();
    for (const fs::path& d : {src, disk, other}) fs::create_directories(d);
    // The disk target has one entry in layout FE, the other one in FDSE.
    Put(disk / "FILES.BBS", "OLD.ZIP      an old one\r\n");
    Put(other / "FILES.BBS", "OLD.ZIP      29-07-97     1234 an old one\r\n");
  }
  void TearDown() override {
    ReleaseAreaTable();
    // START must be left before root goes, and shm is deleted by hand because it lies outside
    // root.
    if (!oldCwd.empty()) fs::current_path(oldCwd);
    if (!shm.empty()) fs::remove_all(shm);
  }

  // The board, then the source area opened as the edit screen opens it.
  void Open(const std::vector<std::string>& sourceLines) {
    std::string text;
    for (const std::string& l : sourceLines) text += l + "\r\n";
    Put(src / "FILES.BBS", text);
    pbgen::BoardDesc board;
    auto area = [](const std::string& name, const fs::path& dir) {
      pbgen::AreaDesc a;
      a.name = name;
      a.listPath = (dir / "FILES.BBS").string();
      a.filePath = dir.string() + "\\";
      a.dateFormat = 2;
      return a;
    };
    board.areas[1] = area("Source", src);
    board.areas[2] = area("Disk", disk);
    board.areas[3] = area("Other", other);
    Put(root / "FILECFG.PRO", pbgen::BuildFileCfg(board));
    ASSERT_TRUE(BuildAreaTable(FileCfgPath(), g_settings));
    // Record numbers in FILECFG.PRO start at 1, the index into the area table at 0, so both mean
    // Source.
    s.area = *ReadFileCfgRecord(FileCfgPath(), 1);
    s.areaIndex = 0;
    s.areaPath = src.string();
    LoadFilesBbs(s.list, s.area, s.layout, FilesBbsRulesOf(g_settings));
  }
  // The fixed default time makes the date in the target listing predictable. It is set in DOS
  // form, which counts in steps of two seconds.
  void File(const std::string& name, const std::string& content, std::time_t mtime = 900000000) {
    Put(src / name, content);
    ASSERT_TRUE(plat::SetFileDosTime((src / name).string(), plat::PackDosDateTime(mtime)));
  }
  // Flag and counter belong together; tagging an entry twice would count it twice.
  void Tag(int i) {
    s.list[i].flags |= kEntryTagged;
    ++s.list.taggedCount;
  }
  std::string Names() const {
    std::string out;
    for (const auto& e : s.list.entries) out += (out.empty() ? "" : " ") + e->FileName();
    return out;
  }
  std::string Row25() const { return ScreenRow(25); }
  void Save() {
    SaveFilesBbs(s.list, s.area.listPath, s.area.dateFormat, s.layout, FilesBbsRulesOf(g_settings));
  }

  TempDir root{"duv-hurl"};
  fs::path src = root / "SRC", disk = root / "DISK";
  std::string shm;
  fs::path other;  // on /dev/shm, made in SetUp
  fs::path oldCwd;
  EditAreaState s;
};

// The date 900000000 as the FDSE target writes it (day-month-year).
std::string ListedDate() {
  // Packs and unpacks the time just as a file's own time is handled. 900000000 is 16:00 UTC on 9
  // July 1998, so the text is 09-07-98, or 10-07-98 where clocks are eight or more hours ahead; a
  // fixed string would fail there.
  std::time_t when = plat::UnpackDosDateTime(plat::PackDosDateTime(900000000));
  std::tm t{};
  localtime_r(&when, &t);
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
  return date;
}

// The + line belongs to A.ZIP, so the entries are A 0, B 1, the comment 2, GONE 3 and KEEP 4, and
// all but KEEP are tagged. An entry whose file is missing moves too, with date 00-00-00 and size
// 0, and the comment's semicolon becomes a blank in the target listing.
TEST_F(Transfer, HurlToAnAreaInAnotherLayoutOnAnotherFileSystem) {
  Open({"A.ZIP        first file", "+ more of it", "B.ZIP        second", ";a comment",
        "GONE.ZIP     missing file", "KEEP.ZIP     stays"});
  File("A.ZIP", std::string(5000, 'a'));
  File("B.ZIP", "bb");
  File("KEEP.ZIP", "k");
  for (int i : {0, 1, 2, 3}) Tag(i);
  // The picker opens on the first area, so two DOWNs reach Other.
  sb->Push("H A DOWN DOWN ENTER");
  HurlEntries(s);

  EXPECT_EQ(Names(), "KEEP.ZIP");
  EXPECT_EQ(s.list.taggedCount, 0);
  EXPECT_TRUE(s.changed);
  EXPECT_FALSE(fs::exists(src / "A.ZIP"));
  EXPECT_EQ(FileBytes(other / "A.ZIP"), std::string(5000, 'a'));
  EXPECT_EQ(plat::GetFileDosTime((other / "B.ZIP").string()), plat::PackDosDateTime(900000000));
  const std::string d = ListedDate();
  EXPECT_EQ(FileBytes(other / "FILES.BBS"),
            "OLD.ZIP      29-07-97     1234 an old one\r\n"
            "A.ZIP        " +
                d +
                "     5000 first file\r\n+ more of it\r\n"
                "B.ZIP        " +
                d +
                "        2 second\r\n"
                " a comment\r\n"
                "GONE.ZIP     00-00-00        0 missing file\r\n");
  Save();
  EXPECT_EQ(FileBytes(src / "FILES.BBS"), "KEEP.ZIP     stays\r\n");
}

// Nothing is tagged, so the copy takes the current entry. N must leave no directory behind; Y
// makes both missing levels, and the backslash typed at the end does not become part of the name.
// A bare path gets no FILES.BBS, and the source list stays unchanged.
TEST_F(Transfer, CopyToANewPathAsksToCreateIt) {
  Open({"A.ZIP        first"});
  File("A.ZIP", "aaa");
  const fs::path target = root / "NEW" / "DEEP";
  sb->Push("C P '" + target.string() + "' ENTER N");
  CopyEntries(s);
  EXPECT_NE(Row25().find("Path not found"), std::string::npos);
  EXPECT_FALSE(fs::exists(target));

  sb->Push("C P '" + target.string() + "\\' ENTER Y");
  CopyEntries(s);
  EXPECT_EQ(FileBytes(target / "A.ZIP"), "aaa");
  EXPECT_EQ(FileBytes(src / "A.ZIP"), "aaa");
  EXPECT_EQ(Names(), "A.ZIP");
  EXPECT_FALSE(s.changed);
  EXPECT_FALSE(fs::exists(target / "FILES.BBS"));
  EXPECT_EQ(FileBytes(disk / "FILES.BBS"), "OLD.ZIP      an old one\r\n");
}

// A.ZIP alone exists in the target, so one question comes up. N holds back that entry, tag
// included, while B.ZIP goes. The second hurl therefore needs no new Tag, and A.ZIP ends up behind
// B.ZIP in the listing.
TEST_F(Transfer, AnExistingFileIsReplacedOnlyOnYes) {
  Open({"A.ZIP        first", "B.ZIP        second"});
  File("A.ZIP", "new a");
  File("B.ZIP", "new b");
  Put(disk / "A.ZIP", "old a");
  Tag(0);
  Tag(1);
  sb->Push("H A DOWN ENTER N");
  HurlEntries(s);
  EXPECT_EQ(Names(), "A.ZIP");
  EXPECT_TRUE(s.list[0].IsTagged());
  EXPECT_EQ(FileBytes(disk / "A.ZIP"), "old a");
  EXPECT_EQ(FileBytes(src / "A.ZIP"), "new a");
  EXPECT_EQ(FileBytes(disk / "B.ZIP"), "new b");

  sb->Push("H A DOWN ENTER Y");
  HurlEntries(s);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(FileBytes(disk / "A.ZIP"), "new a");
  EXPECT_EQ(FileBytes(disk / "FILES.BBS"),
            "OLD.ZIP      an old one\r\nB.ZIP        second\r\nA.ZIP        first\r\n");
}

// Either refusal keeps a file from being copied or moved onto itself. The first goes by the chosen
// area; the second has to see that a symbolic link leads to the same file although the paths
// differ.
TEST_F(Transfer, NeverOntoItselfNorIntoTheListingBeingEdited) {
  Open({"A.ZIP        first"});
  File("A.ZIP", "aaa");
  const std::string before = FileBytes(src / "FILES.BBS");
  // The area picker opens on the current area: ENTER picks it.
  for (const char* keys : {"C A ENTER", "H A ENTER"}) {
    sb->Push(keys);
    (keys[0] == 'C' ? CopyEntries : HurlEntries)(s);
    EXPECT_NE(s.pendingError.find("is the one being edited"), std::string::npos) << keys;
    // Cleared so that the next round cannot pass on the old message.
    s.pendingError.clear();
  }
  // The area's own directory typed by another name: the same file.
  fs::create_symlink(src, root / "ALIAS");
  for (const char* key : {"C", "H"}) {
    sb->Push(std::string(key) + " P '" + (root / "ALIAS").string() + "' ENTER");
    (key[0] == 'C' ? CopyEntries : HurlEntries)(s);
    EXPECT_NE(s.pendingError.find("is in the target directory already"), std::string::npos) << key;
    s.pendingError.clear();
  }
  EXPECT_EQ(FileBytes(src / "A.ZIP"), "aaa");
  EXPECT_EQ(FileBytes(src / "FILES.BBS"), before);
  EXPECT_EQ(Names(), "A.ZIP");
}

// On Unix the directory's permissions, not the file's, decide whether a file may be renamed or
// deleted, so the hurl has to look at mode 0444 itself to refuse. OK.ZIP still goes through, and
// the target listing gains its line alone.
TEST_F(Transfer, AFileThatCannotMoveKeepsItsEntryAndTheTargetListing) {
  Open({"RO.ZIP       read-only", "OK.ZIP       fine"});
  File("RO.ZIP", "ro");
  File("OK.ZIP", "ok");
  chmod((src / "RO.ZIP").c_str(), 0444);
  Tag(0);
  Tag(1);
  sb->Push("H A DOWN DOWN ENTER");
  HurlEntries(s);
  EXPECT_EQ(Names(), "RO.ZIP");
  EXPECT_TRUE(s.list[0].IsTagged());
  EXPECT_EQ(FileBytes(src / "RO.ZIP"), "ro");
  EXPECT_FALSE(fs::exists(other / "RO.ZIP"));
  EXPECT_NE(s.pendingError.find("read-only"), std::string::npos);
  EXPECT_EQ(FileBytes(other / "FILES.BBS"), "OLD.ZIP      29-07-97     1234 an old one\r\nOK.ZIP       " +
                                                ListedDate() + "        2 fine\r\n");
}

// The listing has to be tried first: otherwise A.ZIP would end up in the target directory with no
// entry there.
TEST_F(Transfer, ATargetListingThatCannotTakeEntriesStopsBeforeAnyFileMoves) {
  Open({"A.ZIP        first"});
  File("A.ZIP", "aaa");
  chmod((disk / "FILES.BBS").c_str(), 0444);
  sb->Push("H A DOWN ENTER");
  HurlEntries(s);
  EXPECT_EQ(Names(), "A.ZIP");
  EXPECT_EQ(FileBytes(src / "A.ZIP"), "aaa");
  EXPECT_FALSE(fs::exists(disk / "A.ZIP"));
  EXPECT_FALSE(s.pendingError.empty());
}

// The file system holds 65,536 bytes and BIG.ZIP has 300,000, so the copy fails after Y has
// allowed the replacement. The old BIG.ZIP must survive that, and SMALL.ZIP still fits.
TEST_F(Transfer, AFullFileSystemLeavesEveryFileAndEntry) {
  const fs::path full = root / "FULL";
  const SmallTmpfs tmpfs(full, "64k");
  if (!tmpfs.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // A CD-ROM layout: the listed size (small) passes the space test, the
  // file itself does not fit.
  Open({"BIG.ZIP      29-07-97       10 big", "SMALL.ZIP    29-07-97        1 small"});
  File("BIG.ZIP", std::string(300000, 'b'));
  File("SMALL.ZIP", "s");
  Put(full / "BIG.ZIP", "old big");
  Tag(0);
  Tag(1);
  sb->Push("H P '" + full.string() + "' ENTER Y");
  HurlEntries(s);
  EXPECT_EQ(Names(), "BIG.ZIP");
  EXPECT_EQ(FileBytes(src / "BIG.ZIP"), std::string(300000, 'b'));
  EXPECT_EQ(FileBytes(full / "BIG.ZIP"), "old big");
  EXPECT_EQ(FileBytes(full / "SMALL.ZIP"), "s");
  EXPECT_FALSE(s.pendingError.empty());
  int hidden = 0;
  // A dot file here would be the remains of the failed copy.
  for (const auto& e : fs::directory_iterator(full)) hidden += e.path().filename().string()[0] == '.';
  EXPECT_EQ(hidden, 0);
}

struct MoveCase {
  const char* tagged;  // letters of the tagged entries
  int cursor;
  const char* order;
  int cursorAfter;
};

class MoveTagged : public ::testing::TestWithParam<MoveCase> {};

// Untagged entries before the cursor come first, then the tagged ones in their old order, then the
// rest; the cursor lands behind the tagged block. With B and E tagged and the cursor on D this
// gives A C, B E, D F, and the cursor goes from 3 to 4, still on D. The tags stay, the work marks
// must be gone.
TEST_P(MoveTagged, GathersTheTaggedEntriesInFrontOfTheCursor) {
  const MoveCase& c = GetParam();
  EditAreaState s;
  for (char n : std::string("ABCDEF")) {
    auto e = std::make_unique<FileEntry>();
    e->name = std::string(1, n);
    if (std::string(c.tagged).find(n) != std::string::npos) {
      e->flags = kEntryTagged;
      ++s.list.taggedCount;
    }
    s.list.entries.push_back(std::move(e));
  }
  s.cursor.current = c.cursor;
  MoveTaggedEntries(s);
  std::string order;
  for (const auto& e : s.list.entries) order += e->name;
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(s.cursor.current, c.cursorAfter);
  EXPECT_EQ(s.list.taggedCount, static_cast<int>(std::string(c.tagged).size()));
  for (const auto& e : s.list.entries) EXPECT_FALSE(e->flags & kEntryWorkMark);
}

// In the third case nothing changes place, but the cursor steps over the tagged C and D to E at 4.
INSTANTIATE_TEST_SUITE_P(Cases, MoveTagged,
                         ::testing::Values(MoveCase{"BE", 3, "ACBEDF", 4},  // cursor on D
                                           MoveCase{"AF", 2, "BAFCDE", 3},  // from both sides
                                           MoveCase{"CD", 2, "ABCDEF", 4},  // cursor tagged
                                           MoveCase{"AB", 5, "CDEABF", 5}, MoveCase{"EF", 0, "EFABCD", 2}));

class Wizard : public Transfer {
 protected:
  // Rules are numbered in the order they are added. A range of two letters sets its first and last
  // letter; a text of another length leaves the default range.
  void Rule(const fs::path& to, const std::string& wildcard, std::string range = "",
            const std::string& inDesc = "") {
    HurlWizardDef& r = g_settings.hurlwizards[g_settings.HurlWizardCount++];
    r.ToPath = to.string();
    r.WildCard = wildcard;
    if (range.size() == 2) r.fnRange = {range[0], range[1]};
    r.InDesc = inDesc;
  }
};

// For ALPHA.ZIP rule 1 is the source area and rule 2 fits, but C passes it over; rule 3 wants
// another description, so rule 4 is offered and ENTER takes it. S leaves BETA.ZIP. CHI.TXT fits
// rule 3, and ESC there ends the run before DELTA.ZIP comes up, so three tags remain.
TEST_F(Wizard, OffersTheFirstFittingRuleThenTheNextSkipsAndStops) {
  Open({"ALPHA.ZIP    first", "BETA.ZIP     second", "CHI.TXT      third", "DELTA.ZIP    fourth"});
  for (const char* f : {"ALPHA.ZIP", "BETA.ZIP", "CHI.TXT", "DELTA.ZIP"}) File(f, f);
  Rule(src, "*.*");                 // the area being edited: never offered
  Rule(disk, "*.ZIP", "AC");        // A to C
  Rule(other, "*.*", "", "third");  // by description
  Rule(other, "*.ZIP");
  for (int i = 0; i < 4; ++i) Tag(i);
  // ALPHA: disk offered, C: the other area; BETA: skipped; CHI: ESC.
  sb->Push("C ENTER S ESC");
  RunHurlWizard(s);
  EXPECT_EQ(Names(), "BETA.ZIP CHI.TXT DELTA.ZIP");
  EXPECT_EQ(s.list.taggedCount, 3);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(FileBytes(other / "ALPHA.ZIP"), "ALPHA.ZIP");
  EXPECT_NE(FileBytes(other / "FILES.BBS").find("ALPHA.ZIP"), std::string::npos);
  EXPECT_EQ(FileBytes(disk / "FILES.BBS"), "OLD.ZIP      an old one\r\n");
  EXPECT_EQ(ScreenText(8, 7, 12), "\xDD HurlWizard");
}

// BETA.ZIP fits rule 2 first, whose path belongs to no area. The wizard reports that, counting
// rules from 1, and stops instead of going on to rule 3, which would fit.
TEST_F(Wizard, ARuleWithoutAnAreaAbortsAndLowerCaseWildcardsDoNotFit) {
  Open({"ALPHA.ZIP    first", "BETA.ZIP     second"});
  File("ALPHA.ZIP", "a");
  File("BETA.ZIP", "b");
  Rule(other, "*.zip");  // case counts: fits nothing
  Rule(root / "NOAREA", "B*.*");
  Rule(disk.string() + "\\", "*.*");  // found ignoring the backslash
  Tag(0);
  Tag(1);
  sb->Push("ENTER ENTER");  // ALPHA to disk; BETA: the message, then ENTER
  RunHurlWizard(s);
  EXPECT_EQ(Names(), "BETA.ZIP");
  EXPECT_EQ(FileBytes(disk / "ALPHA.ZIP"), "a");
  EXPECT_NE(ScreenRow(15).find("The filepath in HurlWizard 2 doesn't exist :"), std::string::npos);
  EXPECT_EQ(FileBytes(src / "BETA.ZIP"), "b");
}

}  // namespace
