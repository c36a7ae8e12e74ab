// The keys of the external commands and description sources on the open
// edit-area screen: the bulk rule, the conditions, the redraws, the rescan.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/settings.h"
#include "duv/state.h"
#include "tests/editarea/area_ops_fixture.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// A FILES.BBS line: the name in columns 1 to 12, the description from 14.
std::string Line(const std::string& name, const std::string& desc) {
  // A name may have at most 13 characters: the subtraction is unsigned, so a longer one would ask
  // for an enormous string and throw. ALPHA.TXT has 9 and gets 4 spaces.
  return name + std::string(13 - name.size(), ' ') + desc;
}

// Makes the test's own directory both the program's start directory and the working directory, so
// a command that writes to the relative name log leaves it where the tests read it. ZIP is set up
// as the one archiver, with its usual extract and update commands.
class ExternalKeysTest : public EditAreaTest {
 protected:
  void SetUp() override {
    EditAreaTest::SetUp();
    std::error_code ec;  // the directory a test before this one left may be gone already
    oldCwd_ = fs::current_path(ec);
    if (ec) oldCwd_ = fs::temp_directory_path();
    fs::create_directories(dir / "TEMP");
    fs::current_path(dir);
    g_state.startDir = dir.string();
    g_settings.TempPath = (dir / "TEMP").string() + "/";
    g_settings.DUVPath = dir.string() + "/";
    g_settings.ArchiverCount = 1;
    g_settings.archivers[0] = ArchiverDef{"ZIP", ArchiverOf("ZIP").extract, ArchiverOf("ZIP").update};
  }
  void TearDown() override {
    std::error_code ec;
    // The process leaves the test's directory before the base fixture is torn down. The error code
    // keeps an old directory that has vanished from throwing here.
    fs::current_path(oldCwd_, ec);
    EditAreaTest::TearDown();
  }
  fs::path oldCwd_;
};

TEST_F(ExternalKeysTest, CtrlFKeyRunsOnTaggedPresentFilesOnly) {
  MakeArea({Line("ALPHA.TXT", "First"), Line("GONE.TXT", "Missing on disk"), ";a comment",
            Line("BETA.TXT", "Second"), Line("GAMMA.TXT", "Untagged")});
  for (const char* f : {"ALPHA.TXT", "BETA.TXT", "GAMMA.TXT"}) WriteFileBytes(fs::path(FileDir()) / f, "x");
  // Appending with >> makes the log show how often the command ran and in which order.
  g_settings.CtrlFCmd[2] = "printf '%s\\n' ~f >> log";
  // Tag ALPHA, GONE, the comment and BETA; CTRL-F4 has no command.
  Run("SPACE SPACE SPACE SPACE CTRL-F3 CTRL-F4");
  // GONE is tagged but not on disk, the comment names no file, and GAMMA is not tagged, which
  // leaves two runs in list order.
  EXPECT_EQ(FileBytes(dir / "log"), "ALPHA\nBETA\n");
  EXPECT_EQ(sb->children, 2);
}

TEST_F(ExternalKeysTest, CtrlFKeyOnTheCurrentEntryNeedsAFile) {
  MakeArea({Line("ALPHA.TXT", "First"), Line("GONE.TXT", "Missing on disk")});
  WriteFileBytes(fs::path(FileDir()) / "ALPHA.TXT", "x");
  g_settings.CtrlFCmd[0] = "printf '%s\\n' ~f >> log";
  // Nothing is tagged, so the key works on the row under the cursor: first ALPHA, which runs, then
  // GONE, which does not.
  Run("CTRL-F1 DOWN CTRL-F1");
  EXPECT_EQ(FileBytes(dir / "log"), "ALPHA\n");
}

TEST_F(ExternalKeysTest, ViewNeedsAFileAndUsesTheViewerOfTheExtension) {
  MakeArea({";a comment", Line("ALPHA.TXT", "First"), Line("GONE.TXT", "Missing")});
  WriteFileBytes(fs::path(FileDir()) / "ALPHA.TXT", "x");
  g_settings.DefaultViewerCmd = "echo default >> log";
  g_settings.ViewerCount = 1;
  g_settings.viewers[0] = {"TXT", "echo txt ~f >> log"};
  // One press on each row, in either case of the letter. A run on the comment or on GONE would add
  // a line to the log, as would the default viewer.
  Run("v DOWN V DOWN v");
  EXPECT_EQ(FileBytes(dir / "log"), "txt ALPHA\n");
}

TEST_F(ExternalKeysTest, EnterViewsAFileThenEditsAndATextEntryIsOnlyEdited) {
  MakeArea({";comment", Line("ALPHA.TXT", "First"), Line("GONE.TXT", "Missing")});
  WriteFileBytes(fs::path(FileDir()) / "ALPHA.TXT", "x");
  g_settings.DefaultViewerCmd = "echo view ~f >> log";
  // Each row gets its own typed mark, so the saved text proves that all three were edited, while
  // the log proves that only ALPHA was viewed first. ESC ends an edit but keeps what was typed.
  Run("ENTER 'Q7' ESC DOWN ENTER 'Z8' ESC DOWN ENTER 'W9' ESC F2");
  EXPECT_EQ(FileBytes(dir / "log"), "view ALPHA\n");
  const std::string saved = FilesBbs();
  for (const char* typed : {"Q7", "Z8", "W9"}) EXPECT_NE(saved.find(typed), std::string::npos) << saved;
}

TEST_F(ExternalKeysTest, GetOnTaggedEntriesSkipsTheMissingOneAndMarksTheAreaChanged) {
  if (!ToolInstalled("zip") || !ToolInstalled("unzip")) GTEST_SKIP() << "Info-ZIP is not installed";
  MakeArea({Line("ONE.ZIP", "Old one"), Line("GONE.ZIP", "Old gone"), Line("TWO.ZIP", "Old two")});
  for (const char* n : {"ONE", "TWO"}) {
    const fs::path src = dir / n;
    fs::create_directories(src);
    WriteFileBytes(src / "FILE_ID.DIZ", std::string("New ") + n + "\r\n");
    // zip runs inside the source folder so that FILE_ID.DIZ is stored without a directory in front
    // of it.
    const std::string cmd = "cd '" + src.string() + "' && zip -q '" + FileDir() + "/" + n +
                            ".ZIP' FILE_ID.DIZ";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  Run("SPACE SPACE SPACE CTRL-G");
  EXPECT_EQ(sb->children, 2) << "one extraction for each present file";
  EXPECT_EQ(CharAt(80, 1), 15) << "the area is marked changed";
  // The changed mark had to be read while the screen was still open, so the same keys are played
  // again, this time with F2 to save.
  Run("SPACE SPACE SPACE CTRL-G F2");
  const std::string saved = FilesBbs();
  EXPECT_NE(saved.find(Line("ONE.ZIP", "New ONE")), std::string::npos) << saved;
  // The missing archive was tagged too, yet its old description must survive beside the two new
  // ones.
  EXPECT_NE(saved.find(Line("GONE.ZIP", "Old gone")), std::string::npos) << saved;
  EXPECT_NE(saved.find(Line("TWO.ZIP", "New TWO")), std::string::npos) << saved;
}

// Text entries show it best: the writer keeps their lines as they are.
TEST_F(ExternalKeysTest, FormatWorksOnEveryTaggedEntryTextIncluded) {
  const std::string words = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";  // 59
  const std::string piece = "abcdefghi abcdefghi abcdefghi abcdefghi ";  // up to the last space in 45
  MakeArea({Line("GONE.TXT", "Missing file"), ";" + words, Line("KEPT.TXT", "Kept"), ";" + words});
  Run("SPACE SPACE CTRL-F F2");
  // The 59 characters break after the fourth word, leaving a first line of 40 with its trailing
  // space and a second of 19. The last text entry has the same words but no tag, so it stays in
  // one piece. GONE.TXT is tagged as well, but its description is short enough to stay as it was.
  EXPECT_EQ(FilesBbs(), Line("GONE.TXT", "Missing file") + "\r\n " + piece + "\r\n abcdefghi abcdefghi\r\n" +
                            Line("KEPT.TXT", "Kept") + "\r\n " + words + "\r\n");
}

// ALT-J: the shell deletes a file; afterwards a layout without sizes and dates
// looks at the disk again and finds it missing, one that carries them does not.
TEST_F(ExternalKeysTest, ShellRescansOnlyLayoutsWithoutSizeAndDate) {
  const fs::path shell = dir / "shell.sh";
  // The script stands in for the command interpreter. It deletes by absolute path, so its working
  // directory does not matter.
  WriteFileBytes(shell, "#!/bin/sh\nrm -f '" + FileDir() + "/B.TXT'\n");
  fs::permissions(shell, fs::perms::owner_all);
  struct Case {
    std::vector<std::string> lines;
    bool missingAfter;
  } cases[] = {
      {{Line("A.TXT", "First"), Line("B.TXT", "Second")}, true},                         // FE
      {{Line("A.TXT", "97-12-31 1 First"), Line("B.TXT", "97-12-31 1 Second")}, false},  // FDSE
  };
  for (const Case& c : cases) {
    MakeArea(c.lines);
    WriteFileBytes(fs::path(FileDir()) / "A.TXT", "x");
    // Written again in each round, because the shell of the round before deleted it.
    WriteFileBytes(fs::path(FileDir()) / "B.TXT", "x");
    g_state.comspec = shell.string();
    Run("ALT-J");
    // Row 4 is the second entry, B.TXT. The file is gone from the disk in both rounds, but only
    // the FE round may show it as missing; in the FDSE round the row must not say so.
    EXPECT_EQ(ScreenText(17, 4, 8) == " MISSING", c.missingAfter) << ScreenRow(4);
  }
}

}  // namespace
