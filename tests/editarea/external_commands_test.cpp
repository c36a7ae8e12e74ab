// Viewers and CTRL-F commands: what the child gets, the pause, the rescan.
#include "duv/editarea/external_commands.h"

#include "duv/editarea/commands.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "tests/editarea/area_ops_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// These tests run file commands, viewers and CTRL-F commands directly on a prepared area state and
// judge them by what the shell really did. A command line holding placeholders such as ~f goes in
// with an entry; its output is redirected to a relative file, which lands in the start directory
// and is read back byte for byte. The fake console counts the children started and keeps the
// screen as a child found it. The fixture also puts a program X on the PATH that leaves a mark
// file, so a test can prove that no part of a file name was run as shell code.
class ExternalCommandTest : public AreaOpsTest {
 protected:
  void SetUp() override {
    AreaOpsTest::SetUp();
    // A program X that leaves a mark when anything runs it.
    const fs::path bin = root / "BIN";
    fs::create_directories(bin);
    // The mark's path is absolute, so X leaves it in the same place whatever directory the command
    // runs in.
    WriteFileBytes(bin / "X", "#!/bin/sh\ntouch '" + (root / "RAN").string() + "'\n");
    fs::permissions(bin / "X", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH");
    // The old PATH stays behind the new folder, so printf, cat and the other tools are still
    // found.
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so tests that run later would otherwise still
    // find X.
    setenv("PATH", oldPath_.c_str(), 1);
    AreaOpsTest::TearDown();
  }
  bool XRan() const { return fs::exists(root / "RAN"); }
  void Run(const std::string& cmd, const FileEntry& e) { RunFileCommand(s, cmd, e); }

  std::string oldPath_;
};

TEST_F(ExternalCommandTest, HostileNamesAndPathReachTheCommandAsExactValues) {
  // An area folder and a file whose names are shell code if they were pasted in.
  area = root / "a'b \"$(X)\" `X` ;X";
  fs::create_directories(area);
  s.areaPath = area.string();
  const std::string name = "$(X)'&X", ext = "!{X";
  WriteFileBytes(area / (name + "." + ext), "file contents\n");
  FileEntry& e = Add(name, ext);
  const std::string values = area.string() + "|" + name + "|" + ext + "|";

  // printf repeats its format for each argument, so three intact values give three fields ending
  // in |. A value split at its spaces would add fields and change out1.
  Run("printf '%s|' ~p ~f ~e > out1", e);
  // Here the placeholders stand inside quotes the command line already has, double and then
  // single. The values hold both kinds of quote, and neither may end the quoting early.
  Run("cat \"~p/~f.~e\" > out2", e);
  Run("cat '~p'/'~f'.'~e' > out3", e);
  Run("cat ~p\\~f.~e > out4", e);  // the DOS form
  EXPECT_EQ(FileBytes(start / "out1"), values);
  for (const char* out : {"out2", "out3", "out4"})
    EXPECT_EQ(FileBytes(start / out), "file contents\n") << out;
  EXPECT_FALSE(XRan()) << "a value ran as a command";
  EXPECT_EQ(s.pendingError, "");
}

TEST_F(ExternalCommandTest, EveryKindOfNameArrivesAsItIs) {
  const std::pair<const char*, const char*> names[] = {
      {"*", "?"},  {"A B", "  C"}, {"$HOME", "${X}"}, {"`X`", "|X"}, {"\\", "\\\""},
      {"'", "\""}, {"~", "~+"},    {"{A,B}", "[!]"},  {"A\nX", "#"}, {"%PATH%", "^&"},
  };
  for (const auto& [name, ext] : names) {
    FileEntry& e = Add(name, ext);
    // Each value is passed bare and then quoted. The pair "A B" and "  C" must give "A B|  C|A B|
    // C|", with the leading spaces kept. The first > empties the file left by the previous pair.
    Run("printf '%s|' ~f ~e > out; printf '%s|' \"~f\" '~e' >> out", e);
    EXPECT_EQ(FileBytes(start / "out"), std::string(name) + "|" + ext + "|" + name + "|" + ext + "|") << name;
  }
  EXPECT_FALSE(XRan());
}

TEST_F(ExternalCommandTest, ValueThatWouldBeAnOptionIsRefusedOnRowTwentyFive) {
  FileEntry& e = Add("-RF", "ZIP");
  Run("rm ~f.~e", e);
  // No child at all shows that the line was refused before the shell started; otherwise rm would
  // read -RF.ZIP as options.
  EXPECT_EQ(sb->children, 0);
  EXPECT_NE(s.pendingError.find("-RF"), std::string::npos) << s.pendingError;
}

TEST_F(ExternalCommandTest, SpellingOnDiskIsUsedWhenTheCaseDiffers) {
  WriteFileBytes(area / "Tool.Zip", "z");
  FileEntry& e = Add("TOOL", "ZIP");
  FileEntry& gone = Add("GONE", "ZIP");
  Run("printf '%s' ~f.~e > out", e);
  EXPECT_EQ(FileBytes(start / "out"), "Tool.Zip");
  // No file matches GONE.ZIP in any case, so the spelling of the entry itself is used.
  Run("printf '%s' ~f.~e > out", gone);
  EXPECT_EQ(FileBytes(start / "out"), "GONE.ZIP");
}

TEST_F(ExternalCommandTest, RunsInTheStartDirectoryOnAClearedScreenWithTheCursorShown) {
  FileEntry& e = Add("A", "TXT");
  // Something must be on the screen first, or the check for blank cells would pass without any
  // clearing.
  plat::Con().screen.Write("old picture");
  Run("pwd > out", e);
  EXPECT_EQ(FileBytes(start / "out"), start.string() + "\n");
  EXPECT_EQ(sb->children, 1);
  for (const plat::Cell& c : sb->screenAtChild) ASSERT_EQ(c, (plat::Cell{' ', 0x07}));
  EXPECT_EQ(plat::Con().screen.cursorShape, plat::kCursorHidden);
}

TEST_F(ExternalCommandTest, ParameterIsAskedOnRowTwentyFiveAndEscStillRuns) {
  FileEntry& e = Add("A", "TXT");
  sb->Push("x SPACE y ENTER");
  Run("printf '[%s]' ~i > out", e);
  // Unlike a file name, the typed parameter is split by the shell: "x y" becomes two arguments,
  // and printf repeats its format for both.
  EXPECT_EQ(FileBytes(start / "out"), "[x][y]");
  sb->Push("z ESC");
  Run("printf '[%s]' ~i > out", e);
  // ESC drops the typed z but the command still runs; printf without an argument prints its format
  // once with an empty value.
  EXPECT_EQ(FileBytes(start / "out"), "[]");
  // A line refused after the prompt leaves it on the screen to be seen.
  FileEntry& dash = Add("-X", "TXT");
  sb->Push("a b c ENTER");
  Run("echo ~i ~f", dash);
  EXPECT_EQ(ScreenText(1, 25, 16), "Parameter : abc\xB1");  // the field begins at column 13
  EXPECT_EQ(AttrAt(1, 25), 0x0F);
  EXPECT_EQ(AttrAt(13, 25), 0x1E);
}

TEST_F(ExternalCommandTest, PauseWaitsForEnterOnly) {
  FileEntry& e = Add("A", "TXT");
  // The four keys before ENTER must be read and ignored. A pause that ended on one of them would
  // leave the rest in the queue.
  sb->Push("SPACE ESC F1 a ENTER");
  Run("true ~*", e);
  EXPECT_TRUE(sb->keys.empty());
  // The message may still be on the unfinished line or already among the finished ones, so both
  // are searched.
  bool shown = sb->openLine.find("Hit ENTER to return to DUV") != std::string::npos;
  for (const std::string& l : sb->lines)
    shown = shown || l.find("Hit ENTER to return to DUV") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(plat::Con().fullScreen) << "the screen is taken back after ENTER";
  Run("true", e);
  EXPECT_TRUE(sb->keys.empty()) << "no pause without ~*";
}

TEST_F(ExternalCommandTest, RescanForgetsSizeAndDateExceptInLayoutsThatCarryThem) {
  for (FilesBbsLayout layout : {FilesBbsLayout::FE, FilesBbsLayout::FDSE}) {
    ReleaseEntries(s.list);
    FileEntry& a = Add("A", "TXT");
    FileEntry& b = Add("B", "TXT");
    FileEntry& text = Add("", "", {"comment"});
    a.flags = kEntryPresent | kEntryTagged;
    b.flags = kEntryMissing;
    text.flags = kEntryText;
    s.layout = layout;
    Run("true ~!", a);
    const bool forgets = layout == FilesBbsLayout::FE;
    // In the FE layout only the present mark goes and the tag survives; B loses its missing mark,
    // so its flags become 0. FDSE leaves both entries as they were.
    EXPECT_EQ(a.flags, forgets ? kEntryTagged : kEntryPresent | kEntryTagged);
    EXPECT_EQ(b.flags, forgets ? 0 : kEntryMissing);
    EXPECT_EQ(text.flags, kEntryText);
  }
}

TEST_F(ExternalCommandTest, ViewerByUpperCasedTypeElseTheDefault) {
  g_settings.DefaultViewerCmd = "default ~f";
  g_settings.ViewerCount = 3;
  g_settings.viewers[0] = {"GIF", "gif viewer"};
  g_settings.viewers[1] = {"txt", "first txt"};
  g_settings.viewers[2] = {"TXT", "second txt"};
  // Slots 1 and 2 both match once case is ignored, and the earlier one wins.
  EXPECT_EQ(ViewerCommand("TXT"), "first txt");
  EXPECT_EQ(ViewerCommand("txt"), "first txt");
  EXPECT_EQ(ViewerCommand("GIF"), "gif viewer");
  EXPECT_EQ(ViewerCommand("ZIP"), "default ~f");
  EXPECT_EQ(ViewerCommand(""), "default ~f");
  // With a count of 0 the three filled slots no longer matter, so TXT falls to the default, which
  // is now empty.
  g_settings.ViewerCount = 0;
  g_settings.DefaultViewerCmd.clear();
  FileEntry& e = Add("A", "TXT");
  ViewFile(s, e);
  EXPECT_EQ(sb->children, 1) << "an empty command still starts the interpreter";
}

TEST_F(ExternalCommandTest, CtrlFKeyRunsItsCommandAndAnEmptyOneNothing) {
  g_settings.CtrlFCmd[2] = "printf '%s' ~f > out";
  FileEntry& e = Add("SCANME", "ZIP");
  // Keys count from 1 and the array from 0, so key 3 runs CtrlFCmd[2]. Key 4 has no command, and
  // the child count stays at 1.
  RunCtrlFKey(s, e, 3);
  EXPECT_EQ(FileBytes(start / "out"), "SCANME");
  RunCtrlFKey(s, e, 4);
  EXPECT_EQ(sb->children, 1);
}

}  // namespace
