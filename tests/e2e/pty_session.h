// The real duv binary in a pseudo-terminal, and the screen it draws,
// rebuilt from what it writes. Every key waits for the screen it should lead
// to, so that neither a slow machine nor a lone ESC running into the next
// key's bytes changes what the program sees.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/terminal_screen.h"

// How duv is started: the terminal's size and type, the locale, more
// environment, the command line.
struct PtyOptions {
  int cols = 80, rows = 25;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> args;
  // What the start waits for; empty: nothing (the program may end at once).
  std::string until = "Main menu";
};

class PtySession {
 public:
  using Condition = std::function<bool(const TerminalScreen&)>;

  ~PtySession();
  // Starts duv in the board's directory with the board's drive mapping;
  // succeeds once the main menu is on the screen.
  testing::AssertionResult Start(const std::filesystem::path& board) { return Start(board, PtyOptions{}); }
  testing::AssertionResult Start(const std::filesystem::path& board, const PtyOptions& options);
  // Resizes the terminal (the program gets SIGWINCH) and waits for the screen.
  testing::AssertionResult Resize(int cols, int rows, const std::string& what, const Condition& until);
  // Waits until the bytes the program wrote hold `bytes`.
  testing::AssertionResult AwaitOutput(const std::string& bytes);
  // Sends bytes without waiting for anything.
  void Send(const std::string& bytes) { SendLast(bytes); }
  // Waits for the screen to show what `until` tests.
  testing::AssertionResult Await(const std::string& what, const Condition& until) {
    return WaitFor(what, until, "waiting");
  }
  // Sends the bytes of one key (or typed text) and waits until the screen
  // shows `text`, which it must not show before.
  testing::AssertionResult Press(const std::string& bytes, const std::string& text);
  testing::AssertionResult Press(const std::string& bytes, const std::string& what, const Condition& until);
  // Sends bytes after which the program ends (nothing left to wait for).
  void SendLast(const std::string& bytes);
  // Waits for the program to end; its exit code, -1 when it did not end.
  int Wait();
  bool TerminalRestored() const;

  const std::string& Output() const { return out_; }
  const TerminalScreen& Screen() const { return screen_; }
  pid_t Pid() const { return pid_; }

 private:
  bool ReadSome(int timeoutMs);
  testing::AssertionResult WaitFor(const std::string& what, const Condition& until, const std::string& after);

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  TerminalScreen screen_;
};

// A copy of the sample board for each test.
class SampleBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path source = std::filesystem::path(DUV_SAMPLE_BOARD);
    ASSERT_TRUE(std::filesystem::exists(source / "PB" / "FILECFG.PRO")) << "sample board not built";
    std::filesystem::copy(source, board, std::filesystem::copy_options::recursive);
  }
  const TempDir temp{"duv-pty"};
  const std::filesystem::path& board = temp.path();
};
