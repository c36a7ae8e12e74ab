#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/settings.h"
#include "duv/startup/update_filebase.h"
#include "duv/state.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, closed at the end of its statement, so the file is complete before
// its mode is set. The mode replaces the old one: rwx or rw for the owner, nothing for others.
void WriteScript(const fs::path& p, const std::string& body, bool executable) {
  std::ofstream(p) << body;
  fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

// A temporary start directory that the test runs in, as DUV runs in the
// directory it was started from.
class SpawnTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    oldCwd_ = fs::current_path();
    fs::create_directory(root_ / "start");
    fs::current_path(root_ / "start");
    g_state.startDir = plat::GetCurrentDir();
    g_state.comspec = "C:\\COMMAND.COM";
  }
  void TearDown() override { fs::current_path(oldCwd_); }
  fs::path start() const { return root_ / "start"; }

  TempDir temp_{"duv_spawn"};
  // Must stay below temp_: members are initialised in the order they are declared.
  fs::path root_ = temp_.path();
  fs::path oldCwd_;
};

TEST(InterpreterCommand, DosInterpretersStandForShAndSlashCIsDashC) {
  // Fixes the user's shell, so the expected program does not depend on who runs the test.
  setenv("SHELL", "/bin/sh", 1);
  struct Case {
    const char* interpreter;
    const char* argText;
    const char* program;
    std::vector<std::string> args;
  };
  // The switch counts in either case and the blanks after it go: "/c  dir *.zip" gives "-c" and
  // "dir *.zip". Without a blank, "/Cecho" is passed whole after "-c". Empty text gives no
  // arguments.
  const Case kCases[] = {
      {"C:\\COMMAND.COM", "/C echo hi", "/bin/sh", {"-c", "echo hi"}},
      {"", "/C echo hi", "/bin/sh", {"-c", "echo hi"}},
      {"C:\\4DOS\\4DOS.EXE", "/c  dir *.zip", "/bin/sh", {"-c", "dir *.zip"}},
      {"/no/such/shell", "/C x", "/bin/sh", {"-c", "x"}},
      {"/bin/sh", "/C a 'b c'", "/bin/sh", {"-c", "a 'b c'"}},
      {"C:\\COMMAND.COM", "", "/bin/sh", {}},
      {"/bin/sh", "", "/bin/sh", {}},
      {"C:\\COMMAND.COM", "/Cecho", "/bin/sh", {"-c", "/Cecho"}},
  };
  for (const Case& c : kCases) {
    ChildCommand cmd = InterpreterCommand(c.interpreter, c.argText);
    EXPECT_EQ(cmd.program, c.program) << c.interpreter << " " << c.argText;
    EXPECT_EQ(cmd.args, c.args) << c.interpreter << " " << c.argText;
  }
  // A bare name is looked up in PATH.
  ChildCommand sh = InterpreterCommand("sh", "/C x");
  // Where sh lives differs between systems, so only a changed, runnable path is asked for.
  EXPECT_TRUE(plat::IsExecutableFile(sh.program)) << sh.program;
  EXPECT_NE(sh.program, "sh");
}

TEST_F(SpawnTest, RunCommandRunsTheLineAndStaysInTheStartDirectory) {
  // The line reaches the shell as it stands: quoting and a cd of its own.
  int rc = RunCommand(g_state.comspec, "printf '%s' \"a  b\" > out.txt; cd /; exit 3");
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(FileBytes(start() / "out.txt"), "a  b");
  EXPECT_EQ(plat::GetCurrentDir(), g_state.startDir);
  EXPECT_EQ(sb->children, 1);
}

// One program (run by the shell replacing itself) or a compound line: the
// same exit code, output, redirections and variables either way.
TEST_F(SpawnTest, OneProgramAndCompoundLinesRunAlike) {
  struct Case {
    const char* line;
    int rc;
    const char* out;
  } cases[] = {
      {"printf '%s' \"$DUV_TEST_WORD\" > out.txt", 0, "w o"},
      {"sh -c 'printf x > out.txt; exit 5'", 5, "x"},
      {"printf y > out.txt && exit 6", 6, "y"},
      {"cd / ; printf z > \"$OLDPWD/out.txt\"", 0, "z"},
      {"FOO=v sh -c 'printf %s \"$FOO\"' > out.txt", 0, "v"},
      {"if true; then printf i > out.txt; fi", 0, "i"},
      {"no-such-program-here > out.txt", 127, ""},
  };
  setenv("DUV_TEST_WORD", "w o", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove(start() / "out.txt");
    EXPECT_EQ(RunCommand(g_state.comspec, c.line), c.rc);
    EXPECT_EQ(FileBytes(start() / "out.txt"), c.out);
    EXPECT_EQ(plat::GetCurrentDir(), g_state.startDir);
  }
  unsetenv("DUV_TEST_WORD");
}

// A simple command of plain words and quoted references to the macro
// variables runs without the shell; the program sees exactly the arguments
// and gives the exit code it would under "sh -c". Everything else still goes
// to the shell, with the same result.
TEST_F(SpawnTest, SimpleCommandsRunDirectlyAsShWouldRunThem) {
  const fs::path bin = root_ / "bin";
  fs::create_directory(bin);
  // Prints its arguments NUL-separated and exits with their count.
  WriteScript(bin / "showargs", "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > \"$OUT\"\nexit $#\n",
              true);
  WriteScript(bin / "nohashbang", "printf nohash > \"$OUT\"\nexit 4\n", true);
  const std::string oldPath = plat::GetEnv("PATH");
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  const plat::ChildEnv env = {
      {"DUV_PATH", (root_ / "dir with  spaces").string()},
      {"DUV_NAME", "$(touch PWNED) 'q\"\\ *?[a]\n;x|y"},
      {"DUV_EXT", ""},
      {"OUT", (root_ / "out.bin").string()},
  };
  const std::string absolute = (bin / "showargs").string() + " x";
  struct Case {
    const char* line;
    bool direct;
  } cases[] = {
      {"showargs", true},
      {"showargs -o -qq -j -C a:b,c=d+e@f%g^h", true},
      {"showargs  \t spaced   words ", true},
      {"showargs \"$DUV_PATH\"/\"$DUV_NAME\".\"$DUV_EXT\" FILE_ID.DIZ", true},
      {"showargs \"${DUV_PATH}\"/\"${DUV_NAME}\".\"${DUV_EXT}\"", true},
      {"showargs \"${DUV_PATH}/${DUV_NAME}.${DUV_EXT}\" \"$DUV_EXT\" \"\"", true},
      {"showargs \"plain text\" x\"$DUV_NAME\"y", true},
      {"./bin/../bin/showargs \"$DUV_NAME\"", true},  // relative to the start directory
      {absolute.c_str(), true},
      // To the shell: its own expansions, quoting and syntax.
      {"showargs $DUV_NAME", false},
      {"showargs \"$DUV_NAMEx\"", false},
      {"showargs \"$HOME\"", false},
      {"showargs 'single'", false},
      {"showargs a\\ b", false},
      {"showargs *.none", false},
      {"showargs a?", false},
      {"showargs [ab]", false},
      {"showargs ~", false},
      {"showargs a#b #comment", false},
      {"showargs a > /dev/null", false},
      {"showargs a; showargs b", false},
      {"showargs a && true", false},
      {"showargs `true`", false},
      {"showargs \"`true`\"", false},
      {"showargs \"\\$DUV_NAME\"", false},
      {"showargs \"unclosed", false},
      {"OUT=/dev/null showargs x", false},
      {"echo x", false},
      {"true", false},
      {"exec showargs x", false},
      {"no-such-program-here x", false},
      // Found, but exec refuses it: the shell runs it as a script.
      {"nohashbang x", true},
      {"\"$DUV_EXT\" x", false},
  };
  fs::create_directory(start() / "bin");
  fs::copy_file(bin / "showargs", start() / "bin" / "showargs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<ChildCommand> direct = DirectCommand(c.line, env);
    EXPECT_EQ(direct.has_value(), c.direct);
    fs::remove(root_ / "out.bin");
    const int viaSh = plat::RunChild("/bin/sh", {"-c", c.line}, env);
    const std::string shOut = FileBytes(root_ / "out.bin");
    fs::remove(root_ / "out.bin");
    EXPECT_EQ(RunCommand(g_state.comspec, c.line, env), viaSh);
    EXPECT_EQ(FileBytes(root_ / "out.bin"), shOut);
    EXPECT_FALSE(fs::exists(start() / "PWNED"));
  }
  // The hostile name arrives whole, as one argument.
  fs::remove(root_ / "out.bin");
  EXPECT_EQ(RunCommand(g_state.comspec, "showargs \"${DUV_NAME}\"", env), 1);
  EXPECT_EQ(FileBytes(root_ / "out.bin"), env[1].second + std::string(1, '\0'));
  // A search the shell does relative to the current directory stays its own.
  for (const std::string path : {"bin:/usr/bin", "/usr/bin::/bin", "/usr/bin:", ""}) {
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(DirectCommand("showargs", env)) << path;
  }
  setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(SpawnTest, DosShellStartsInTheAreaPathAndRestoresEverything) {
  fs::create_directory(root_ / "area");
  // COMSPEC naming a program that runs here is used for the shell.
  WriteScript(root_ / "shell", "#!/bin/sh\npwd > \"$DUV_TEST_OUT\"\n", true);
  setenv("DUV_TEST_OUT", (root_ / "pwd.txt").c_str(), 1);
  g_state.comspec = (root_ / "shell").string();
  auto& s = plat::Con().screen;
  s.attr = 0x1E;
  s.Write("Edit area");
  s.GotoXY(10, 5);
  const plat::ScreenImage before = plat::SaveScreen();

  for (bool toArea : {true, false}) {
    g_settings.ShellToFilePath = toArea;
    DosShell(g_state.comspec, g_state.startDir, (root_ / "area").string() + "/");
    fs::path expected = toArea ? root_ / "area" : start();
    EXPECT_EQ(FileBytes(root_ / "pwd.txt"), expected.string() + "\n") << toArea;
    EXPECT_EQ(plat::GetCurrentDir(), g_state.startDir);
    EXPECT_TRUE(plat::Con().screen.cells == before);
    EXPECT_EQ(plat::GetCursor(), plat::kCursorHidden);
    // What the sysop saw while the shell ran.
    std::string row1;
    for (int c = 0; c < plat::kCols; ++c) row1.push_back(static_cast<char>(sb->screenAtChild[c].ch));
    row1.erase(row1.find_last_not_of(' ') + 1);
    EXPECT_EQ(row1, "Type \"EXIT\" to return to DUV.");
    EXPECT_EQ(sb->screenAtChild[0].attr, 0x07);
  }
  unsetenv("DUV_TEST_OUT");
}

TEST_F(SpawnTest, DosShellFailsWhenTheAreaPathIsMissing) {
  g_settings.ShellToFilePath = true;
  EXPECT_THROW(DosShell(g_state.comspec, g_state.startDir, (root_ / "missing").string()), plat::IoError);
  // The error has to come before any child is started.
  EXPECT_EQ(sb->children, 0);
}

TEST_F(SpawnTest, UpdateFilebaseRunsTheBatchFileFromDUVPath) {
  // A directory name that needs quoting, a lower-case file without the
  // execute bit: it runs with sh, in the start directory.
  const fs::path dir = root_ / "it's duv";
  fs::create_directory(dir);
  for (bool executable : {false, true}) {
    fs::remove(start() / "ran.txt");
    WriteScript(dir / "duvupdat.bat", "#!/bin/sh\necho updated > ran.txt\ncd /\n", executable);
    g_settings.DUVPath = dir.string() + "/";
    auto& s = plat::Con().screen;
    s.attr = 0x4F;
    s.Write("menu");
    plat::SetCursor(plat::kCursorHidden);
    UpdateFilebase();
    EXPECT_EQ(FileBytes(start() / "ran.txt"), "updated\n") << executable;
    EXPECT_EQ(plat::GetCurrentDir(), g_state.startDir);
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(AttrAt(1, 1), 0x07);
    EXPECT_EQ(plat::GetCursor(), plat::kCursorNormal);
  }
}

}  // namespace
