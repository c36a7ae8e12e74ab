// Kill, delete, adopt, rename, touch, the download counter and inserted text
// lines, run on an area state with scripted keys.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "common/settings.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "tests/editarea/area_ops_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Runs the area editor's entry commands on an area state and a real directory, then checks the
// list, the files, the cursor and the changed flag. A test fills the list and the directory
// through the helpers, queues keys with sb->Push before it calls a command that asks something,
// and looks at the outcome afterwards. Prompts and refusals are read from screen row 25 or from
// s.pendingError. The tagged count is stored apart from the entries' flags, so a test that sets
// one has to set the other.
class EntryCommands : public AreaOpsTest {
 protected:
  // An entry with its file in the area (content = name).
  FileEntry& AddFile(const std::string& name, const std::string& ext, bool tagged = false) {
    // The content lets the rename test recognise this file under another name.
    WriteFileBytes(area / (name + "." + ext), name);
    FileEntry& e = Add(name, ext, {"about " + name});
    if (tagged) Tag(e);
    // The list holds pointers to its entries, so the reference stays usable while the list grows;
    // the touch test adds two more entries before it reads through it.
    return e;
  }
  // Call it once per entry: a second call leaves the flag as it is but counts the entry again.
  void Tag(FileEntry& e) {
    e.flags |= kEntryTagged;
    ++s.list.taggedCount;
  }
  // Joins the names without extensions. A text entry has an empty name and shows up only as an
  // extra space: A, a text line and B give "A", "A ", then "A  B".
  std::string Names() const {
    std::string out;
    for (const auto& e : s.list.entries) out += (out.empty() ? "" : " ") + e->name;
    return out;
  }
  bool OnDisk(const std::string& file) const { return fs::exists(area / file); }
  std::string Row25() const { return ScreenRow(25); }
};

TEST_F(EntryCommands, KillErasesTaggedFilesIncludingUncheckedOnesOnlyOnYes) {
  // ENTER is among the refusals, so the question must not take Yes as its default.
  for (const char* answer : {"N", "ESC", "ENTER"}) {
    SCOPED_TRACE(answer);
    ReleaseEntries(s.list);
    s.changed = false;
    AddFile("A", "ZIP", true);
    sb->Push(answer);
    KillEntries(s);
    EXPECT_EQ(Names(), "A");
    EXPECT_TRUE(OnDisk("A.ZIP"));
    EXPECT_FALSE(s.changed);
  }
  ReleaseEntries(s.list);
  // From zero, the four tagged entries below bring the count to 4, and the kill has to take it
  // back to 0.
  s.list.taggedCount = 0;
  AddFile("A", "ZIP", true);  // never drawn: not checked yet
  AddFile("B", "ZIP");
  Tag(Add("GONE", "ZIP"));  // missing file: only the entry goes
  FileEntry& text = Add("", "", {"comment"});
  // This assignment replaces all flags, so it must come before Tag, or the tag bit would be lost
  // while the count kept it.
  text.flags = kEntryText;
  Tag(text);
  AddFile("C", "ZIP", true);
  sb->Push("Y");
  KillEntries(s);
  EXPECT_NE(Row25().find("Kill ALL tagged entries (FILES.BBS entries AND files !) ?"), std::string::npos);
  EXPECT_EQ(Names(), "B");
  EXPECT_FALSE(OnDisk("A.ZIP"));
  EXPECT_FALSE(OnDisk("C.ZIP"));
  EXPECT_TRUE(OnDisk("B.ZIP"));
  EXPECT_EQ(s.list.taggedCount, 0);
  EXPECT_TRUE(s.changed);
}

TEST_F(EntryCommands, KillOfAReadOnlyFileIsRefusedAndTheEntryStays) {
  AddFile("RO", "ZIP", true);
  AddFile("RW", "ZIP", true);
  // On POSIX systems the directory's permissions decide whether a file can be removed, not the
  // file's own mode, so the refusal has to come from the program's own check of the read-only
  // state.
  chmod((area / "RO.ZIP").c_str(), 0444);
  sb->Push("Y ENTER");
  KillEntries(s);
  // One refusal does not end the run: RW comes after RO and is still erased, and the count drops
  // from 2 to 1.
  EXPECT_EQ(Names(), "RO");
  EXPECT_TRUE(s.list[0].IsTagged());
  EXPECT_EQ(s.list.taggedCount, 1);
  EXPECT_TRUE(OnDisk("RO.ZIP"));
  EXPECT_FALSE(OnDisk("RW.ZIP"));
  EXPECT_NE(Row25().find("Error trying to erase RO.ZIP"), std::string::npos);
}

TEST_F(EntryCommands, EntriesOfAnUnmountedAreaNeedASecondYes) {
  // The directory is there but empty, as a mount point without its drive.
  for (const char* name : {"A", "B"}) Tag(Add(name, "ZIP"));
  // The N to the second question leaves both entries and their tags in place, so the second
  // command starts from the same list.
  for (auto* command : {KillEntries, DeleteEntries}) {
    sb->Push("Y N");
    command(s);
    EXPECT_EQ(Names(), "A B");
    EXPECT_NE(Row25().find("The area's directory is missing or empty: is its drive mounted?"),
              std::string::npos);
  }
  fs::remove_all(area);  // no directory at all: the same
  // With no tags left, the command works on the entry under the cursor, here B at index 1.
  s.cursor.current = 1;
  s.list.taggedCount = 0;
  for (auto& e : s.list.entries) e->flags = 0;
  sb->Push("Y N");
  DeleteEntries(s);
  EXPECT_EQ(Names(), "A B");
  sb->Push("Y Y");
  DeleteEntries(s);
  EXPECT_EQ(Names(), "A");

  // One file of the listing present: a missing one is an ordinary deletion.
  WriteFileBytes(area / "A.ZIP", "a");
  Add("GONE", "ZIP");
  s.cursor.current = 1;
  // GONE has no file, but A.ZIP shows that the area is mounted, so a single Y is enough.
  sb->Push("Y");
  KillEntries(s);
  EXPECT_EQ(Names(), "A");
  EXPECT_TRUE(OnDisk("A.ZIP"));
}

TEST_F(EntryCommands, RemovingTheLastEntryMovesCursorAndPage) {
  for (int i = 0; i < 22; ++i) Add("F" + std::to_string(i), "ZIP");
  WriteFileBytes(area / "F0.ZIP", "0");  // the area is mounted
  // The last of 22 entries stands alone at the top of its page. Once it is gone, index 21 is past
  // the end, so the cursor goes to 20 and the page has to start earlier.
  s.cursor.current = s.cursor.top = 21;
  sb->Push("Y");
  DeleteEntries(s);
  EXPECT_EQ(s.Count(), 21);
  EXPECT_EQ(s.cursor.current, 20);
  EXPECT_EQ(s.cursor.top, 0);

  for (auto& e : s.list.entries) Tag(*e);
  sb->Push("Y");
  DeleteEntries(s);
  EXPECT_EQ(s.Count(), 0);
  // An empty list still has cursor and top at 0, although no entry has that index.
  EXPECT_EQ(s.cursor.current, 0);
  EXPECT_EQ(s.cursor.top, 0);
  EXPECT_TRUE(OnDisk("F0.ZIP"));  // delete never touches a file
}

TEST_F(EntryCommands, AdoptAddsUnlistedFilesInNameOrder) {
  // old.zip must be matched with the listed OLD.ZIP regardless of case, and NOEXT must come in
  // with an empty extension. The ignore mask, the leading dot and the directory keep the others
  // out.
  for (const char* f : {"ZETA.ZIP", "ALPHA.TXT", "old.zip", "SKIP.BAK", "NOEXT"}) WriteFileBytes(area / f, f);
  WriteFileBytes(area / ".hidden", "h");
  fs::create_directories(area / "SUBDIR");
  g_settings.IgnoreFileCount = 1;
  g_settings.IgnoreFile[0] = "*.BAK";
  g_settings.EmptyDescription = "(no description)";
  g_settings.TouchAdopted = true;
  // 800000000 seconds after 1970 falls in May 1995, so a stamp of today can only come from the
  // adoption.
  ASSERT_TRUE(plat::SetFileDosTime((area / "ZETA.ZIP").string(), plat::PackDosDateTime(800000000)));
  Add("OLD", "ZIP", {"kept"});
  s.cursor.current = 0;

  AdoptFiles(s);
  ASSERT_EQ(Names(), "OLD ALPHA NOEXT ZETA");
  EXPECT_EQ(s.list[1].extension, "TXT");
  EXPECT_EQ(s.list[2].extension, "");
  EXPECT_EQ(s.list[3].lines, std::vector<std::string>{"(no description)"});
  // The cursor moves to the first adopted entry, ALPHA.
  EXPECT_EQ(s.cursor.current, 1);
  EXPECT_TRUE(s.changed);
  const std::tm now = plat::LocalTimeNow();
  // Entries keep a two-digit year: a tm_year of 125 is 2025, stored as 25.
  EXPECT_EQ(s.list[3].year, (now.tm_year + 1900) % 100);
  EXPECT_EQ(s.list[3].day, now.tm_mday);
  const std::time_t fileTime = plat::UnpackDosDateTime(*plat::GetFileDosTime((area / "ZETA.ZIP").string()));
  std::tm fileTm{};
  localtime_r(&fileTime, &fileTm);
  EXPECT_EQ(fileTm.tm_year, now.tm_year);
  EXPECT_EQ(fileTm.tm_yday, now.tm_yday);

  // Nothing new: nothing changes, the cursor stays.
  s.changed = false;
  s.cursor.current = 2;
  AdoptFiles(s);
  EXPECT_EQ(s.Count(), 4);
  EXPECT_EQ(s.cursor.current, 2);
  EXPECT_FALSE(s.changed);
}

TEST_F(EntryCommands, AdoptStopsAtTheListLimitWithANotice) {
  // One place is left for three files: NEW1 takes it and the notice counts the other 2.
  for (int i = 0; i < kMaxEntries - 1; ++i) Add("E" + std::to_string(i), "ZIP");
  for (const char* f : {"NEW1.ZIP", "NEW2.ZIP", "NEW3.ZIP"}) WriteFileBytes(area / f, f);
  AdoptFiles(s);
  EXPECT_EQ(s.Count(), kMaxEntries);
  EXPECT_EQ(s.list[kMaxEntries - 1].name, "NEW1");
  EXPECT_NE(s.pendingError.find("2@X07 files were not adopted"), std::string::npos);
}

// In the refused cases both names stay OLD.ZIP.
struct RenameCase {
  const char* typed;
  // FileName() keeps the dot even without an extension, so this reads "README." where the disk has
  // "README".
  const char* entryAfter;  // the entry's name and extension afterwards
  const char* fileAfter;   // the file of the entry on disk afterwards
  bool error;
};

// The fixture already brings the test base class, so only the parameter interface is added.
class Rename : public EntryCommands, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, OnlyAValidDosNameThatIsFreeIsTaken) {
  const RenameCase& c = GetParam();
  AddFile("OLD", "ZIP");
  WriteFileBytes(area / "TAKEN.ZIP", "other");
  // CTRL-Y empties the input field, so the typed name replaces the old one.
  sb->Push(std::string("CTRL-Y '") + c.typed + "' ENTER");
  RenameEntry(s);
  EXPECT_EQ(s.list[0].FileName(), c.entryAfter);
  EXPECT_EQ(FileBytes(area / c.fileAfter), "OLD");
  EXPECT_EQ(FileBytes(area / "TAKEN.ZIP"), "other");
  EXPECT_EQ(!s.pendingError.empty(), c.error) << s.pendingError;
  // Accepted names can still change nothing: "old.zip" and "OLD.ZIPPED" both end up as OLD.ZIP and
  // leave the flag unset.
  EXPECT_EQ(s.changed, !c.error && std::string(c.entryAfter) != "OLD.ZIP");
}

// Characters are judged on the whole typed name, before the cut: "LONGNAME*X" is refused although
// its first 8 characters would be valid. Whether a name is free is judged after the cut:
// "TAKEN.ZIPX" becomes TAKEN.ZIP and collides.
INSTANTIATE_TEST_SUITE_P(Names, Rename,
                         ::testing::Values(RenameCase{"new.arj", "NEW.ARJ", "NEW.ARJ", false},
                                           RenameCase{"README", "README.", "README", false},
                                           RenameCase{"old.zip", "OLD.ZIP", "OLD.ZIP", false},
                                           // A long name keeps its first 8 and 3 characters, as DOS cuts it.
                                           RenameCase{"LONGFILENAME", "LONGFILE.", "LONGFILE", false},
                                           RenameCase{"A.LONG", "A.LON", "A.LON", false},
                                           RenameCase{"abcdefghi.zi", "ABCDEFGH.ZI", "ABCDEFGH.ZI", false},
                                           RenameCase{"OLD.ZIPPED", "OLD.ZIP", "OLD.ZIP", false},
                                           RenameCase{"TAKEN.ZIPX", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"LONGNAME*X", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"A.B.C", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"AB CD.ZIP", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"..\\X", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"C:X.ZIP", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"A*.ZIP", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{".ZIP", "OLD.ZIP", "OLD.ZIP", true},
                                           RenameCase{"TAKEN.ZIP", "OLD.ZIP", "OLD.ZIP", true}));

TEST_F(EntryCommands, RenamingAMissingEntryFindsTheFileOfTheNewName) {
  Add("GONE", "ZIP");
  // An existing file is no collision here, because the entry has no file of its own to move; the
  // entry takes over its 5 bytes as size.
  WriteFileBytes(area / "HERE.ZIP", "12345");
  sb->Push("CTRL-Y 'here.zip' ENTER");
  RenameEntry(s);
  EXPECT_EQ(s.list[0].FileName(), "HERE.ZIP");
  EXPECT_FALSE(s.list[0].IsMissing());
  EXPECT_EQ(s.list[0].size, 5);
}

TEST_F(EntryCommands, TouchSetsFilesAndEntriesOnAValidDateOnly) {
  // With format 0 the dates below are read as day, month, year.
  g_settings.DateFormat = 0;
  FileEntry& a = AddFile("A", "ZIP", true);
  Tag(Add("GONE", "ZIP"));
  AddFile("B", "ZIP");
  // The result is dereferenced unchecked, so the file must exist.
  const auto stampOf = [&](const char* f) { return *plat::GetFileDosTime((area / f).string()); };
  const uint32_t before = stampOf("B.ZIP");

  // A day the calendar does not have says so; a year DOS cannot hold names the range.
  const std::string kNoDay = "is not a day of the calendar", kRange = "1980 to 2107";
  struct Bad {
    const char* typed;
    // Refers to one of the two strings above, which lets the loop tell the kinds of message apart
    // by address.
    const std::string& says;
  };
  for (const Bad& bad :
       {Bad{"32.1.99", kNoDay}, Bad{"31.4.99", kNoDay}, Bad{"29.2.99", kNoDay}, Bad{"31.02.99", kNoDay},
        Bad{"30.2.00", kNoDay}, Bad{"1.13.99", kNoDay}, Bad{"0.1.99", kNoDay}, Bad{"1.1.79", kRange},
        Bad{"1.1.2108", kRange}, Bad{"x", kNoDay}}) {
    SCOPED_TRACE(bad.typed);
    sb->Push(std::string("CTRL-Y '") + bad.typed + "' ENTER");
    TouchEntries(s);
    EXPECT_FALSE(s.changed);
    EXPECT_NE(s.pendingError.find(bad.says), std::string::npos) << s.pendingError;
    if (&bad.says == &kNoDay) {
      EXPECT_NE(s.pendingError.find(bad.typed), std::string::npos);
    }
    // Cleared so that the next date cannot pass on an old message.
    s.pendingError.clear();
  }
  sb->Push("CTRL-Y '29.2.00' ENTER");  // 2000 is a leap year
  TouchEntries(s);
  EXPECT_TRUE(s.changed);
  EXPECT_EQ(a.day, 29);
  sb->Push("CTRL-Y '1.2.3' ENTER");
  TouchEntries(s);
  // The upper half of the stamp is the date: years since 1980 from bit 9, month from bit 5, day
  // below. 1.2.3 is 1 February 2003: 23 << 9 is 11776, plus 64, plus 1 makes 11841.
  EXPECT_EQ(stampOf("A.ZIP") >> 16, (2003u - 1980) << 9 | 2u << 5 | 1u);
  EXPECT_EQ(stampOf("B.ZIP"), before);  // not tagged
  EXPECT_EQ(a.day, 1);
  EXPECT_EQ(a.month, 2);
  EXPECT_EQ(a.year, 3);
}

TEST_F(EntryCommands, DownloadCounterChangesOnlyWhenDifferent) {
  FileEntry& e = AddFile("A", "ZIP");
  e.downloadCounter = 7;
  sb->Push("ENTER");
  EditDownloadCounter(s);
  EXPECT_FALSE(s.changed);
  // BS removes the 7 already in the field before 42 is typed.
  sb->Push("BS '42' ENTER");
  EditDownloadCounter(s);
  EXPECT_EQ(e.downloadCounter, 42);
  EXPECT_TRUE(s.changed);
  s.changed = false;
  sb->Push("BS BS ENTER");  // empty: 0
  EditDownloadCounter(s);
  EXPECT_EQ(e.downloadCounter, 0);
  EXPECT_TRUE(s.changed);
}

TEST_F(EntryCommands, InsertTextLinePutsAnEmptyTextEntryAtTheCursor) {
  InsertTextLine(s);  // empty list
  ASSERT_EQ(s.Count(), 1);
  EXPECT_TRUE(s.list[0].IsText());
  // An empty text entry has one empty line, not an empty vector.
  EXPECT_EQ(s.list[0].lines, std::vector<std::string>{""});
  Add("A", "ZIP");
  // The cursor is on A; the new line takes index 1, pushes A to 2, and the cursor stays on the new
  // line.
  s.cursor.current = 1;
  InsertTextLine(s);
  ASSERT_EQ(s.Count(), 3);  // text, the new text, A
  EXPECT_EQ(s.list[2].name, "A");
  EXPECT_TRUE(s.list[1].IsText());
  EXPECT_EQ(s.cursor.current, 1);
}

}  // namespace
