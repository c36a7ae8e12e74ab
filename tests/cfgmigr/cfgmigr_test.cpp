// The converter's run: the overwrite question, the messages, the exit codes
// and the files it leaves.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cfgmigr/cfgmigr.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Has both DUVPath and TempPath, so no warning follows the write and tests can compare the whole
// console text.
const char* const kIni = "DUVPath = C:\\DUV\\\r\nTempPath = C:\\DUV\\TEMP\\\r\n";
const char* const kBanner = "\nCFGMIGR 1.2 - converts DUV.INI into DUV.CFG\n\n";
// Has no line end, because the answer is awaited on the same line. The run prints the line end
// after the answer, which is why the expected texts continue with "\n".
const char* const kQuestion = "DUV.CFG already exists !\nOverwrite existing file (Y/N) ? ";

// Runs the converter on string streams in a temporary directory. Write prepares the files, Run
// fills console and rest, and the tests then check those together with the files left behind. Each
// test gets a new fixture object and so its own directory.
class CfgmigrRun : public ::testing::Test {
 protected:
  // Replaces a file of the same name. The stream is a temporary that closes at the end of the
  // statement, so the bytes are on disk before the run starts.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) { return FileBytes(dir / name); }
  int Run(const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    const int code = RunCfgmigr(dir.path().string() + "/", in, out);
    console = out.str();
    // in_avail is checked first because tellg gives -1 after a read past the end, and substr would
    // throw on that position. With input "?!nY" and three characters read, tellg is 3 and rest is
    // "Y".
    rest = in.rdbuf()->in_avail() > 0 ? in.str().substr(static_cast<std::size_t>(in.tellg())) : "";
    return code;
  }
  // Counts directory entries, so a leftover temporary or a second DUV.CFG in other letter case
  // shows up.
  std::size_t Files() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
  }

  TempDir dir{"cfgmigr-test"};
  std::string console;
  std::string rest;  // input the run did not read
};

TEST_F(CfgmigrRun, ConvertsWithoutAQuestionWhenThereIsNoCfg) {
  Write("DUV.INI", kIni);
  EXPECT_EQ(Run("n"), kCfgmigrOk);
  EXPECT_EQ(console, std::string(kBanner) + "Reading DUV.INI...\nWriting DUV.CFG...\n\n");
  EXPECT_EQ(rest, "n");  // nothing was asked, nothing read
  EXPECT_NE(Read("DUV.CFG").find("TempPath = C:\\DUV\\TEMP\\\r\n"), std::string::npos);
  EXPECT_EQ(Files(), 2u);
}

TEST_F(CfgmigrRun, OverwriteQuestion) {
  struct Case {
    const char* input;
    bool overwrites;
    const char* unread;
  };
  // The first Y or N in either case decides and what follows stays unread: "x \r\n\x1bY" passes
  // over five characters before its Y, and "?!nY" stops at n. Input that ends without an answer,
  // such as "abc", counts as no.
  for (const Case& c : {Case{"Y", true, ""}, Case{"y\n", true, "\n"}, Case{"N", false, ""},
                        Case{"n", false, ""}, Case{"x \r\n\x1bY", true, ""}, Case{"?!nY", false, "Y"},
                        Case{"", false, ""}, Case{"abc", false, ""}}) {
    SCOPED_TRACE(c.input);
    // The cases share one directory, and an overwriting case leaves a converted DUV.CFG, so both
    // files are set up again each time.
    Write("DUV.INI", kIni);
    Write("DUV.CFG", "old");
    // Declining is a normal end: the exit code is the same as after a conversion.
    EXPECT_EQ(Run(c.input), kCfgmigrOk);
    if (c.overwrites) {
      EXPECT_EQ(console, std::string(kBanner) + kQuestion + "\nReading DUV.INI...\nWriting DUV.CFG...\n\n");
      EXPECT_NE(Read("DUV.CFG"), "old");
    } else {
      EXPECT_EQ(console, std::string(kBanner) + kQuestion + "\nConversion aborted.\n\n");
      EXPECT_EQ(Read("DUV.CFG"), "old");
    }
    EXPECT_EQ(rest, c.unread);
  }
}

TEST_F(CfgmigrRun, NamesAreFoundRegardlessOfCase) {
  Write("duv.ini", kIni);
  Write("Duv.Cfg", "old");
  EXPECT_EQ(Run("y"), kCfgmigrOk);
  // The question shows the name as DUV.CFG, whatever the letter case of the file on disk.
  EXPECT_NE(console.find(kQuestion), std::string::npos);
  EXPECT_NE(Read("Duv.Cfg"), "old");  // replaced under its own name, no second file
  EXPECT_EQ(Files(), 2u);
}

TEST_F(CfgmigrRun, UnusableIniFailsAndLeavesTheCfg) {
  struct Case {
    const char* name;
    // An empty string makes DUV.INI a directory, not an empty file.
    const char* ini;  // nullptr: no DUV.INI at all
  };
  for (const Case& c :
       {Case{"missing", nullptr}, Case{"no DUVPath", "TempPath = C:\\T\\\r\n"}, Case{"a directory", ""}}) {
    SCOPED_TRACE(c.name);
    // The case before may have left a file or a directory; remove_all clears either and accepts
    // that nothing is there.
    fs::remove_all(dir / "DUV.INI");
    if (c.ini && *c.ini) Write("DUV.INI", c.ini);
    if (c.ini && !*c.ini) fs::create_directory(dir / "DUV.INI");
    Write("DUV.CFG", "old");
    EXPECT_EQ(Run("Y"), kCfgmigrNoIni);
    // The question comes before DUV.INI is read, so even a missing INI is reported only after the
    // Y.
    EXPECT_EQ(console,
              std::string(kBanner) + kQuestion + "\nReading DUV.INI...\nError reading DUV.INI !\n\n");
    EXPECT_EQ(Read("DUV.CFG"), "old");
  }
}

TEST_F(CfgmigrRun, FailedWriteKeepsTheOldCfg) {
  Write("DUV.INI", kIni);
  Write("DUV.CFG", "old");
  // Only the file is read-only; its directory stays writable. A rename onto DUV.CFG would still be
  // allowed there, so the run has to respect the mode of the file itself.
  ASSERT_EQ(chmod((dir / "DUV.CFG").c_str(), 0444), 0);
  EXPECT_EQ(Run("Y"), kCfgmigrWriteFailed);
  EXPECT_NE(console.find("Writing DUV.CFG...\nError writing DUV.CFG"), std::string::npos) << console;
  EXPECT_EQ(Read("DUV.CFG"), "old");
  EXPECT_EQ(Files(), 2u);  // no temporary left behind
}

TEST_F(CfgmigrRun, WarningsFollowTheWrite) {
  std::string ini = "DUVPath = C:\\DUV\\\r\n";
  for (int n = 1; n <= 10; ++n)
    ini += "FREQList" + std::to_string(n) + "_fn = F" + std::to_string(n) + "\r\n";
  Write("DUV.INI", ini);
  // The INI has no TempPath and ten FREQLists, which gives two kinds of warning. Warnings leave
  // the exit code at kCfgmigrOk.
  EXPECT_EQ(Run(), kCfgmigrOk);
  const std::size_t written = console.find("Writing DUV.CFG...\n");
  ASSERT_NE(written, std::string::npos);
  // Searching from the position of the "Writing" line also proves the order: a warning printed
  // earlier would not be found.
  EXPECT_NE(console.find("Warning : DUV.INI has no TempPath", written), std::string::npos);
  EXPECT_NE(console.find("Warning : FREQList 10 gets the tag 1", written), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "DUV.CFG"));
}

// The command line answers before anything is read, asked or written.
TEST_F(CfgmigrRun, OptionsAndBadCommandLinesConvertNothing) {
  // Each case holds the arguments, the exit code, then the text for standard output and for the
  // error stream. A bad option wins over --help given before it.
  const ProgramCase cases[] = {
      {{"--help"}, kCfgmigrOk, "Usage: cfgmigr\n", ""},
      {{"-h"}, kCfgmigrOk, "Usage: cfgmigr\n", ""},
      {{"--version"}, kCfgmigrOk, "cfgmigr 1.2\n", ""},
      {{"--bogus"}, kCfgmigrUsage, "", "cfgmigr: unknown option --bogus\nUsage: cfgmigr\n"},
      {{"-y"}, kCfgmigrUsage, "", "cfgmigr: unknown option -y\n"},
      {{"--help", "-x"}, kCfgmigrUsage, "", "cfgmigr: unknown option -x\n"},
      {{"DUV.INI"}, kCfgmigrUsage, "", "cfgmigr: takes no arguments"},
  };
  // With a usable INI and no DUV.CFG, a conversion started by mistake would create the file, which
  // the exists check below would catch.
  Write("DUV.INI", kIni);
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::istringstream in("Y");
    std::ostringstream out, err;
    EXPECT_EQ(CfgmigrMain(c.args, dir.path().string() + "/", in, out, err), c.code);
    ExpectProgramOutput(out.str(), err.str(), c.out, c.err);
    EXPECT_EQ(in.tellg(), 0);  // nothing asked
    EXPECT_FALSE(fs::exists(dir / "DUV.CFG"));
  }
  // Without options the conversion runs.
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(CfgmigrMain({}, dir.path().string() + "/", in, out, err), kCfgmigrOk);
  EXPECT_TRUE(fs::exists(dir / "DUV.CFG"));
}

// On a terminal the overwrite question takes one key, as the suite's other
// Y/N questions do: no ENTER, no echo; other keys are passed over.
TEST(CfgmigrOnATerminal, TheOverwriteQuestionTakesOneKeyWithoutEcho) {
  for (const char answer : {'y', 'N'}) {
    SCOPED_TRACE(answer);
    TempDir dir{"cfgmigr-pty"};
    std::ofstream(dir / "DUV.INI", std::ios::binary) << kIni;
    std::ofstream(dir / "DUV.CFG", std::ios::binary) << "old";
    int fd = -1;
    // The child gets the pseudo-terminal as its standard input, output and error, so the program
    // finds itself on a terminal. The parent keeps the master end in fd.
    const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The program is started without arguments and works on the current directory, so the child
      // changes to the test's directory first.
      if (chdir(dir.path().c_str()) == 0)
        execl(DUV_BINARY_DIR "/cfgmigr", "cfgmigr", static_cast<char*>(nullptr));
      // Reached only if chdir or execl failed. _exit skips the cleanup of the copied test process,
      // whose destructors must not run a second time in the child.
      _exit(127);
    }
    std::string out;
    // Reads what the program writes until text shows (or it ends); false after 20 s.
    const auto readUntil = [&](const std::string& text) {
      for (int waited = 0; out.find(text) == std::string::npos && waited < 200; ++waited) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in steps of 100 ms keeps a silent program from blocking read for good. A timeout
        // or an interrupted poll just uses up one of the 200 rounds.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        // On Linux, reading the master end fails once the other end is closed, so an error here
        // means the program's output has ended, just as 0 does.
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
      }
      return out.find(text) != std::string::npos;
    };
    ASSERT_TRUE(readUntil("Overwrite existing file (Y/N) ? ")) << out;
    // The keys go once the program reads them as keys: echo off (the
    // master end of a pseudo-terminal shows the mode of its other end).
    for (int waited = 0; waited < 2000; ++waited) {
      termios mode{};
      if (tcgetattr(fd, &mode) == 0 && !(mode.c_lflag & ECHO)) break;
      usleep(10000);
    }
    // Marks where the output after the question begins, so an echoed key would show up at the
    // start of that part.
    const size_t asked = out.size();
    const std::string keys = std::string("x") + answer;  // no ENTER
    ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    const bool yes = answer == 'y';
    EXPECT_TRUE(readUntil(yes ? "Writing DUV.CFG..." : "Conversion aborted.")) << out;
    int status = 0;
    // 0 means the child still runs. Otherwise it has been reaped, and its pid must not be
    // signalled any more because it may be reused.
    if (waitpid(pid, &status, WNOHANG) == 0) {
      readUntil("\x01");  // the rest, until it ends
      // A child that has already exited keeps its exit status in spite of the kill. One that hangs
      // dies by the signal, so WIFEXITED is false and the check below fails.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kCfgmigrOk) << out;
    const std::string after = out.substr(asked);
    EXPECT_TRUE(after.starts_with("\r\n")) << after;  // the line end, no echo of a key before it
    EXPECT_EQ(FileBytes(dir / "DUV.CFG") == "old", !yes);
  }
}

}  // namespace
