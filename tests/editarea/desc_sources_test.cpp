// CTRL-G and CTRL-P with the real archivers.
#include "duv/editarea/commands.h"

#include <sys/inotify.h>
#include <unistd.h>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "tests/editarea/area_ops_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// One suite run once per archive format, with the extension as the parameter. A format whose tools
// are absent is skipped instead of failed, so a pass says nothing about formats the machine cannot
// handle.
class ArchiverTest : public AreaOpsTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    AreaOpsTest::SetUp();
    // Set before the checks below because the skip test and its message read archiver->tool. The
    // pointer refers to an entry owned elsewhere and is never freed here.
    archiver = &ArchiverOf(GetParam());
    if (!ToolInstalled(archiver->tool))
      GTEST_SKIP() << archiver->tool << " is not installed (scripts/deps.sh)";
    // For ZIP this asks for a second program, since unpacking and packing use different tools. For
    // ARJ and 7Z it repeats the check above, and LZH needs no packing tool at all.
    if (std::string(GetParam()) != "LZH" &&
        !ToolInstalled(GetParam() == std::string("ZIP") ? "zip" : archiver->tool))
      GTEST_SKIP() << "no archiver to build the test archives";
  }
  std::string Ext() const { return GetParam(); }
  const ArchiverTool* archiver = nullptr;
};

// With both members present FILE_ID.DIZ wins and nothing of DESC.SDI is mixed in. With neither,
// the two old lines survive and no error is raised, since an archive without a description is a
// normal case.
TEST_P(ArchiverTest, GetsFileIdDizThenDescSdiElseKeepsTheDescription) {
  MakeArchive(Ext(), "BOTH." + Ext(),
              {{"FILE_ID.DIZ", "From the DIZ\r\nline 2\r\n"}, {"DESC.SDI", "SDI\r\n"}});
  MakeArchive(Ext(), "SDI." + Ext(), {{"DESC.SDI", "Only SDI\r\n"}, {"README.TXT", "x"}});
  MakeArchive(Ext(), "NONE." + Ext(), {{"README.TXT", "x"}});
  // The three references are used together further down, so Add has to leave earlier entries where
  // they are.
  FileEntry& both = Add("BOTH", Ext(), {"old"});
  FileEntry& sdi = Add("SDI", Ext(), {"old"});
  FileEntry& none = Add("NONE", Ext(), {"old", "kept"});
  for (FileEntry* e : {&both, &sdi, &none}) GetDescription(s, *e, 0);
  EXPECT_EQ(both.lines, (Lines{"From the DIZ", "line 2"}));
  EXPECT_EQ(sdi.lines, (Lines{"Only SDI"}));
  EXPECT_EQ(none.lines, (Lines{"old", "kept"}));
  EXPECT_EQ(s.pendingError, "");
  EXPECT_TRUE(fs::is_empty(temp)) << "the description files are deleted after reading";
  // The working directory belongs to the whole process, so a get that did not come back would
  // break relative paths in later tests.
  EXPECT_EQ(fs::current_path(), start);
}

TEST_P(ArchiverTest, PutWritesFileIdDizIntoTheArchive) {
  // An empty update command marks a format that can be read but not written.
  if (!*archiver->update) GTEST_SKIP() << Ext() << " archives cannot be written here";
  MakeArchive(Ext(), "TOOL." + Ext(), {{"FILE_ID.DIZ", "Old text\r\n"}, {"TOOL.EXE", "MZ"}});
  FileEntry& e = Add("TOOL", Ext(), {"New text", "  second line"});
  PutDescription(s, e, 0);
  EXPECT_EQ(s.pendingError, "");
  const std::string archive = (area / ("TOOL." + Ext())).string();
  // The member is read with the archiver itself, not with GetDescription, so a mistake shared by
  // put and get cannot hide. The text is searched for below, not compared whole, because a tool
  // may print lines of its own around it.
  const std::string reader = Ext() == "ZIP"   ? "unzip -p '" + archive + "' FILE_ID.DIZ"
                             : Ext() == "ARJ" ? "arj p -y '" + archive + "' FILE_ID.DIZ 2>/dev/null"
                                              : "7z e -so '" + archive + "' FILE_ID.DIZ 2>/dev/null";
  EXPECT_NE(Shell(reader).find("New text\r\n  second line\r\n"), std::string::npos) << Shell(reader);
  EXPECT_EQ(FileBytes(temp / "FILE_ID.DIZ"), "New text\r\n  second line\r\n") << "the put leaves its file";
  // And the next get reads it back.
  e.lines.clear();
  // The lines were cleared first, so what is compared next can only come from this get and not
  // from the text that was put.
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"New text", "  second line"}));
}

INSTANTIATE_TEST_SUITE_P(RealArchivers, ArchiverTest, ::testing::Values("ZIP", "ARJ", "7Z", "LZH"),
                         [](const auto& info) { return std::string(info.param); });

class ZipTest : public AreaOpsTest {
 protected:
  void SetUp() override {
    AreaOpsTest::SetUp();
    if (!ToolInstalled("zip") || !ToolInstalled("unzip")) GTEST_SKIP() << "Info-ZIP is not installed";
  }
};

TEST_F(ZipTest, DizIsCutCleanedAndFilteredByBadLines) {
  std::string diz;
  for (int i = 1; i <= 60; ++i)
    diz += "Line " + std::to_string(i) + (i == 3 ? " Visit our BBS" : "") + (i == 4 ? " -----" : "") + "\r\n";
  diz = "\r\n" + diz;  // a leading empty line stays
  // Rules of 5 characters are ignored, of 6 and more they count.
  WriteFileBytes(duvDir / "BADLINES.DUV", "-----\r\nLine 9\r\nVisit our BBS\r\n");
  MakeArchive("ZIP", "LONG.ZIP", {{"FILE_ID.DIZ", diz}});
  // The colour code, the control character, the empty lines at the end and everything behind the
  // 0x1A end mark must go, which leaves "Tool 1.0". The literal is split after \x1A because the
  // "af" of "after" would otherwise be read as more hex digits.
  MakeArchive("ZIP", "TAIL.ZIP",
              {{"FILE_ID.DIZ",
                "@X0FTool\x01 1.0\r\n\r\n\r\n\x1A"
                "after the end\r\n"}});
  FileEntry& longDiz = Add("LONG", "ZIP");
  FileEntry& tail = Add("TAIL", "ZIP");
  g_settings.FilterPCB = true;
  GetDescription(s, longDiz, 0);
  GetDescription(s, tail, 0);
  ASSERT_EQ(longDiz.lines.size(), 48u);  // 50 lines read, lines 3 and 9 removed
  EXPECT_EQ(longDiz.lines[0], "");
  EXPECT_EQ(longDiz.lines[3], "Line 4 -----");
  EXPECT_EQ(longDiz.lines[8], "Line 10");
  EXPECT_EQ(longDiz.lines.back(), "Line 49");
  EXPECT_EQ(tail.lines, (Lines{"Tool 1.0"}));
}

// The entry is in upper case while the archive and its member are in lower case, so both lookups
// must ignore case. The member also ends its line with a bare LF.
TEST_F(ZipTest, LowerCaseMemberAndCaseOfTheArchiveOnDisk) {
  MakeArchive("ZIP", "tool.zip", {{"file_id.diz", "lower case member\n"}});
  FileEntry& e = Add("TOOL", "ZIP");
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"lower case member"}));
}

TEST_F(ZipTest, SymlinkMemberNeverGivesTheFileItNames) {
  WriteFileBytes(root / "PRIVATE.TXT", "password=hunter2\n");
  MakeArchive("ZIP", "EVIL.ZIP", {{"FILE_ID.DIZ", "->" + (root / "PRIVATE.TXT").string()}}, true);
  // Without this check a failed archive build would let the test pass, because a missing archive
  // also leaves the description alone.
  ASSERT_NE(Shell("unzip -Z1 '" + (area / "EVIL.ZIP").string() + "'"), "");
  FileEntry& e = Add("EVIL", "ZIP", {"as uploaded"});
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"as uploaded"}));
  EXPECT_EQ(FileBytes(root / "PRIVATE.TXT"), "password=hunter2\n");
}

// Leftovers in TempPath must go before unpacking. A link is removed as a link, so its target keeps
// its text.
TEST_F(ZipTest, OldDescriptionFilesAndLinksInTempPathAreRemovedFirst) {
  WriteFileBytes(root / "VICTIM.TXT", "keep me\n");
  fs::create_symlink(root / "VICTIM.TXT", temp / "FILE_ID.DIZ");  // unzip -o would write through it
  WriteFileBytes(temp / "desc.sdi", "stale SDI\r\n");
  MakeArchive("ZIP", "GOOD.ZIP", {{"FILE_ID.DIZ", "Fresh\r\n"}});
  MakeArchive("ZIP", "NODESC.ZIP", {{"README.TXT", "x"}});
  FileEntry& good = Add("GOOD", "ZIP");
  FileEntry& nodesc = Add("NODESC", "ZIP", {"mine"});
  GetDescription(s, good, 0);
  EXPECT_EQ(good.lines, (Lines{"Fresh"}));
  EXPECT_EQ(FileBytes(root / "VICTIM.TXT"), "keep me\n");
  // Written again because the first get already cleared TempPath. NODESC.ZIP has no description
  // member, so a stale file that survived would be taken for its own.
  WriteFileBytes(temp / "DESC.SDI", "stale SDI\r\n");
  GetDescription(s, nodesc, 0);
  EXPECT_EQ(nodesc.lines, (Lines{"mine"})) << "a stale DESC.SDI is no description of this archive";
}

// The FILE_ID.DIZ in a folder does not count, so the DESC.SDI at the root is used although it
// ranks lower. No folder may appear in TempPath, the start directory or the area.
TEST_F(ZipTest, MemberWithAPathIsNotTakenAndLandsNowhere) {
  MakeArchive("ZIP", "PATHS.ZIP", {{"sub/FILE_ID.DIZ", "in a folder\r\n"}, {"DESC.SDI", "root SDI\r\n"}});
  FileEntry& e = Add("PATHS", "ZIP");
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"root SDI"}));
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_FALSE(fs::exists(start / "sub"));
  EXPECT_FALSE(fs::exists(area / "sub"));
}

// A shell that parsed this name would try to run X and split the command at the ampersand, and the
// archive would not be found.
TEST_F(ZipTest, HostileNameIsPassedAsDataToTheArchiver) {
  MakeArchive("ZIP", "$(X)&.ZIP", {{"FILE_ID.DIZ", "Safe\r\n"}});
  FileEntry& e = Add("$(X)&", "ZIP");
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"Safe"}));
}

// Success has to be judged by this get alone, not by whether pendingError already holds text.
TEST_F(ZipTest, AnErrorOfAnEarlierEntryDoesNotStopTheNext) {
  MakeArchive("ZIP", "SDI.ZIP", {{"DESC.SDI", "From the SDI\r\n"}});
  FileEntry& e = Add("SDI", "ZIP");
  s.pendingError = "@X0FT@X07he archiver ended with error code @X0F1@X07 for @X0BEARLIER.ZIP@X0F!";
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"From the SDI"}));
}

TEST_F(ZipTest, TempPathThatCannotBeEnteredIsReportedAndNothingChanges) {
  MakeArchive("ZIP", "TOOL.ZIP", {{"FILE_ID.DIZ", "text\r\n"}});
  FileEntry& e = Add("TOOL", "ZIP", {"mine"});
  g_settings.TempPath = (root / "NO" / "SUCH").string() + "/";
  GetDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"mine"}));
  EXPECT_NE(s.pendingError.find("TempPath"), std::string::npos) << s.pendingError;
  // Cleared so that the message checked next can only come from the put.
  s.pendingError.clear();
  PutDescription(s, e, 0);
  EXPECT_NE(s.pendingError.find("FILE_ID.DIZ"), std::string::npos) << s.pendingError;
  EXPECT_EQ(fs::current_path(), start);
}

// The link has a lower case name, so the put must find it whatever its case and replace it with a
// file of its own.
TEST_F(ZipTest, PutNeverWritesThroughALinkAndReportsAFailingArchiver) {
  WriteFileBytes(root / "VICTIM.TXT", "keep me\n");
  fs::create_symlink(root / "VICTIM.TXT", temp / "file_id.diz");
  MakeArchive("ZIP", "TOOL.ZIP", {{"TOOL.EXE", "MZ"}});
  FileEntry& e = Add("TOOL", "ZIP", {"Put text"});
  PutDescription(s, e, 0);
  EXPECT_EQ(FileBytes(root / "VICTIM.TXT"), "keep me\n");
  EXPECT_EQ(Shell("unzip -p '" + (area / "TOOL.ZIP").string() + "' FILE_ID.DIZ"), "Put text\r\n");
  EXPECT_EQ(s.pendingError, "");

  // The command "false" ignores its arguments and exits with 1, which is the code expected in the
  // message.
  g_settings.archivers[0].Update = "false ~p\\~f.~e";
  PutDescription(s, e, 0);
  EXPECT_NE(s.pendingError.find("error code @X0F1"), std::string::npos) << s.pendingError;
}

// An archiver line that keeps member paths leaves a directory FILE_ID.DIZ in
// TempPath: it goes (its links as links) and CTRL-G keeps working.
TEST_F(ZipTest, ADirectoryLeftInTempPathGoesWithoutFollowingItsLinks) {
  WriteFileBytes(root / "PRIVATE" / "KEEP.TXT", "keep me\n");
  // Both description names are blocked by a directory with content, so deleting a single file is
  // not enough. The link inside leads to a directory that must keep its file.
  for (const char* name : {"FILE_ID.DIZ", "desc.sdi"}) {
    WriteFileBytes(temp / name / "SUB" / "X.TXT", "x");
    fs::create_directory_symlink(root / "PRIVATE", temp / name / "LINK");
  }
  MakeArchive("ZIP", "TOOL.ZIP", {{"FILE_ID.DIZ", "From the DIZ\r\n"}});
  FileEntry& e = Add("TOOL", "ZIP", {"old"});
  // The first run has to clear the directories, and the second shows that the get left nothing
  // that disturbs the next one.
  for (int run = 0; run < 2; ++run) {
    GetDescription(s, e, 0);
    EXPECT_EQ(e.lines, (Lines{"From the DIZ"}));
    EXPECT_EQ(s.pendingError, "");
    EXPECT_TRUE(fs::is_empty(temp));
  }
  EXPECT_EQ(FileBytes(root / "PRIVATE" / "KEEP.TXT"), "keep me\n");
}

// A member that an archiver made a FIFO or a device node is never opened:
// the watch on TempPath sees no open of it.
TEST_F(AreaOpsTest, AMemberThatIsNoRegularFileIsNeverOpened) {
  // Non-blocking, so that the read loop at the end stops when the queue is empty instead of
  // waiting forever.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, temp.c_str(), IN_OPEN), 0);
  g_settings.archivers[0] = {"ZIP", "", ""};
  g_settings.ArchiverCount = 1;
  // Both commands create a node instead of unpacking. In the second, $0 is the first argument that
  // follows the script; making a device node needs privileges, so it falls back to a FIFO. Opening
  // a FIFO without a writer would hang the program.
  for (const char* extract : {"mkfifo", "sh -c 'mknod \"$0\" c 1 3 2>/dev/null || mkfifo \"$0\"'"}) {
    SCOPED_TRACE(extract);
    g_settings.archivers[0].Extract = extract;
    WriteFileBytes(area / "TOOL.ZIP", "PK");
    FileEntry& e = Add("TOOL", "ZIP", {"mine"});
    GetDescription(s, e, 0);
    EXPECT_EQ(e.lines, (Lines{"mine"}));
    EXPECT_TRUE(fs::is_empty(temp));  // and not left behind
  }
  std::string opened;
  char buf[4096];
  for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(p);
      // Opening TempPath itself, as a directory listing does, gives an event without a name. Only
      // events with a name concern a file inside it.
      if (ev->len > 0) opened += std::string(ev->name) + " ";
      // Events vary in length: the name with its padding follows the fixed part, and len counts
      // both.
      p += sizeof(inotify_event) + ev->len;
    }
  close(watch);
  EXPECT_EQ(opened, "");
}

// Pictures replace the old lines even when the file is missing, which leaves a single blank; an
// archive without a description keeps them. The size is found without starting a child process.
TEST_F(AreaOpsTest, PictureGetsItsSizeAndNoArchiverRuns) {
  fs::copy_file(DUV_SOURCE_DIR "/tests/common/pictures/colour.jpg", area / "photo.jpg");
  FileEntry& e = Add("PHOTO", "JPG", {"old", "lines"});
  FileEntry& missing = Add("GONE", "PNG", {"old"});
  GetDescription(s, e, 0);
  GetDescription(s, missing, 0);
  EXPECT_EQ(e.lines, (Lines{"(33x17x16M) "}));
  EXPECT_EQ(missing.lines, (Lines{" "}));
  EXPECT_EQ(sb->children, 0);
}

// An extension without an archiver is no error: get and put both return without a message.
TEST_F(AreaOpsTest, NoArchiverForTheExtensionDoesNothing) {
  FileEntry& e = Add("TOOL", "RAR", {"mine"});
  GetDescription(s, e, 0);
  PutDescription(s, e, 0);
  EXPECT_EQ(e.lines, (Lines{"mine"}));
  EXPECT_EQ(sb->children, 0);
  EXPECT_EQ(s.pendingError, "");
}

}  // namespace
