// The terminal back end through a pseudo-terminal: the program side runs in a
// forked child with the pty as its terminal; the test reads what it draws.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace {

using plat::Con;

// The program side of a scenario, run in the child with the pty as stdin and
// stdout.
class PtyRun {
 public:
  static constexpr auto kPatience = std::chrono::seconds(60);

  PtyRun(const char* lang, int cols, int rows, const std::function<void()>& program,
         const char* term = "xterm") {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("LANG", lang, 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      setenv("TERM", term, 1);
      plat::UseTerminalBackend();
      program();
      std::exit(0);  // the atexit path restores the terminal
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads until the output (from `from` on) holds the text; false after a
  // minute (a loaded two-core machine running the sanitizer build is slow,
  // a hang is not).
  bool WaitFor(const std::string& text, size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (out.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      ReadSome(10);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Waits for the child to end, collecting the rest of its output.
  int Wait() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      ReadSome(10);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        while (ReadSome(10)) {
        }
        return status;
      }
    }
    return -1;
  }
  termios Modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  int master() const { return master_; }
  pid_t pid() const { return pid_; }

  std::string out;

 private:
  // Reads what comes within ms; false when nothing came (timeout, or the
  // child has closed the terminal).
  bool ReadSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<size_t>(n));
        return true;
      }
      usleep(ms * 1000);  // hung up: do not spin
    }
    return false;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
};

constexpr char kAltOn[] = "\x1b[?1049h";
constexpr char kAltOff[] = "\x1b[?1049l";

bool Cooked(const termios& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

void DrawHello() {
  auto& s = Con().screen;
  s.GotoXY(1, 1);
  s.attr = 0x1E;
  s.Write("Hello\xC4\xDD");
  s.GotoXY(1, 2);
  s.attr = 0x8C;  // blinking light red on black
  s.Write("B");
}

TEST(TerminalBackend, DrawsColoursAndUtf8RepaintsChangesAndRestoresOnExit) {
  PtyRun run(
      "C.UTF-8", 80, 25,
      [] {
        auto& s = Con().screen;
        s.attr = 0x0C;
        s.Write("Line\r\n");  // a console line before the full screen
        plat::EnterFullScreen();
        DrawHello();
        plat::SetCursor(plat::kCursorHidden);
        const plat::Key first = plat::ReadKey();
        const int a = first.ch;
        const int b = first.IsExtended() ? first.scan : -1;
        const int c = plat::ReadKey().ch;
        s.GotoXY(1, 3);
        s.attr = 0x07;
        s.Write("K=" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
        plat::Flush();
        plat::ReadKey();
      },
      "xterm-256color");  // an entry with 16 colours of its own
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("Hello\xe2\x94\x80\xe2\x96\x8c")) << run.out;
  EXPECT_NE(run.out.find("\x1b[0;91mLine\x1b[0m\r\n"), std::string::npos);
  const size_t alt = run.out.find(kAltOn);
  ASSERT_NE(alt, std::string::npos);
  EXPECT_LT(run.out.find("Line"), alt);                              // the line stays on the normal screen
  EXPECT_NE(run.out.find("\x1b[0;93;44mHello"), std::string::npos);  // yellow on blue
  EXPECT_NE(run.out.find("\x1b[0;91;40;5mB"), std::string::npos);    // blink bit
  EXPECT_FALSE(Cooked(run.Modes()));
  // Up arrow, then CTRL-S, which raw mode must not swallow as flow control.
  size_t mark = run.out.size();
  run.Send("\x1b[A\x13");
  ASSERT_TRUE(run.WaitFor("K=0,72,19", mark)) << run.out.substr(mark);
  EXPECT_EQ(run.out.find("Hello", mark), std::string::npos);  // unchanged cells not redrawn
  mark = run.out.size();
  run.Send("x");
  int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(run.out.find(kAltOff, mark), std::string::npos);
  EXPECT_TRUE(Cooked(run.Modes()));
}

TEST(TerminalBackend, KeysOutsideFullScreenComeAsSingleKeys) {
  PtyRun run("C.UTF-8", 80, 25, [] {
    auto& s = Con().screen;
    s.Write("Hit ENTER");
    const int k = plat::ReadKey().ch;
    termios t{};
    tcgetattr(0, &t);
    s.Write(" K=" + std::to_string(k) + ((t.c_lflag & ICANON) ? " cooked" : " raw") + "\r\n");
  });
  ASSERT_TRUE(run.Started());
  // Sent at once: whether the program is already reading or not, ENTER typed
  // ahead on the cooked terminal (where CR becomes LF) still arrives as 13.
  run.Send("\r");
  EXPECT_TRUE(run.WaitFor("K=13 cooked")) << run.out;
  EXPECT_EQ(run.out.find(kAltOn), std::string::npos);
  run.Wait();
}

TEST(TerminalBackend, Cp437TerminalGetsRawBytes) {
  PtyRun run("C", 80, 25, [] {
    plat::EnterFullScreen();
    DrawHello();
    Con().screen.GotoXY(1, 4);
    Con().screen.Write("\x10");  // a control-range glyph must not go out as a control
    plat::ReadKey();
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("Hello\xC4\xDD")) << run.out;
  ASSERT_TRUE(run.WaitFor("\x1b[4;1H"));
  EXPECT_EQ(run.out.find('\x10'), std::string::npos);
  run.Send("\xE9");  // a code-page-437 byte is a key as it is
  run.Wait();
}

TEST(TerminalBackend, ChildGetsACookedTerminalAndTheScreenIsRepaintedAfter) {
  PtyRun run("C.UTF-8", 80, 25, [] {
    plat::EnterFullScreen();
    DrawHello();
    plat::Flush();
    plat::RunChild("/bin/sh", {"-c", "case \"$(stty -a)\" in *-icanon*) echo RAW;; *) echo COOKED;; esac"});
    plat::Flush();
    plat::ReadKey();
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("COOKED")) << run.out;
  const size_t child = run.out.find("COOKED");
  const size_t off = run.out.rfind(kAltOff, child);
  ASSERT_NE(off, std::string::npos);
  EXPECT_GT(off, run.out.find("Hello"));
  ASSERT_TRUE(run.WaitFor("Hello", child)) << run.out.substr(child);  // whole screen again
  EXPECT_NE(run.out.find(kAltOn, child), std::string::npos);
  run.Send("x");
  run.Wait();
}

// A job-control shell takes the terminal's foreground for itself; killed, it
// cannot give it back, and DUV must take it back to read keys again.
TEST(TerminalBackend, TakesTheForegroundBackFromAChildThatKeptIt) {
  if (!plat::IsExecutableFile("/bin/bash")) GTEST_SKIP() << "needs bash for job control";
  PtyRun run("C.UTF-8", 80, 25, [] {
    plat::EnterFullScreen();
    DrawHello();
    plat::RunChild("/bin/bash", {"--norc", "--noprofile", "-i", "-c", "kill -9 $$"});
    auto& s = Con().screen;
    s.GotoXY(1, 3);
    s.Write(std::string("FG=") + (tcgetpgrp(0) == getpgrp() ? "ours" : "lost"));
    const int k = plat::ReadKey().ch;
    s.Write(" K=" + std::to_string(k));
    plat::Flush();
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("FG=")) << run.out;
  EXPECT_NE(run.out.find("FG=ours"), std::string::npos);
  run.Send("x");
  EXPECT_TRUE(run.WaitFor("K=120")) << run.out;
  run.Wait();
}

TEST(TerminalBackend, SigtermRestoresTheTerminal) {
  PtyRun run("C.UTF-8", 80, 25, [] {
    plat::EnterFullScreen();
    DrawHello();
    plat::ReadKey();
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("Hello"));
  const size_t mark = run.out.size();
  kill(run.pid(), SIGTERM);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_NE(run.out.find(kAltOff, mark), std::string::npos);
  EXPECT_TRUE(Cooked(run.Modes()));
}

// A crash in full-screen mode still puts the terminal back, and still ends
// the program by its signal.
TEST(TerminalBackend, CrashRestoresTheTerminal) {
  struct Case {
    const char* what;
    int sig;
    void (*crash)();
    bool sanitizerReports;  // a sanitizer build reports it and exits instead
  };
  const Case kCases[] = {
      {"abort", SIGABRT, [] { std::abort(); }, false},
      {"fault", SIGSEGV, [] { raise(SIGSEGV); }, true},
  };
  for (const Case& c : kCases) {
    PtyRun run("C.UTF-8", 80, 25, [&c] {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      plat::EnterFullScreen();
      DrawHello();
      plat::Flush();
      plat::ReadKey();
      c.crash();
    });
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("Hello")) << c.what;
    const size_t mark = run.out.size();
    run.Send("x");
    int status = run.Wait();
    ASSERT_NE(status, -1) << c.what;
    if (c.sanitizerReports && WIFEXITED(status)) {
      EXPECT_NE(WEXITSTATUS(status), 0) << c.what;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
      EXPECT_EQ(WTERMSIG(status), c.sig) << c.what;
    }
    EXPECT_NE(run.out.find(kAltOff, mark), std::string::npos) << c.what;
    EXPECT_TRUE(Cooked(run.Modes())) << c.what;
  }
}

TEST(TerminalBackend, SmallTerminalAsksToEnlargeUntilResized) {
  PtyRun run("C.UTF-8", 60, 20, [] {
    plat::EnterFullScreen();
    DrawHello();
    plat::ReadKey();
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("enlarge")) << run.out;
  EXPECT_EQ(run.out.find("Hello"), std::string::npos);
  winsize ws{};
  // Still too small: the screen is cleared and the message comes back.
  size_t mark = run.out.size();
  ws.ws_col = 79;
  ws.ws_row = 30;
  ioctl(run.master(), TIOCSWINSZ, &ws);
  EXPECT_TRUE(run.WaitFor("enlarge this window to 80 x 25 (now 79 x 30)", mark)) << run.out.substr(mark);
  mark = run.out.size();
  ws.ws_col = 100;
  ws.ws_row = 30;
  ioctl(run.master(), TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
  EXPECT_TRUE(run.WaitFor("Hello", mark)) << run.out.substr(mark);
  run.Send("x");
  run.Wait();
}

// The resize lands in the gap between the key wait's test of the resize flag
// and its wait: it must still be drawn at once, not after the next key.
TEST(TerminalBackend, ResizeJustBeforeTheKeyWaitIsDrawnAtOnce) {
  PtyRun run("C.UTF-8", 60, 20, [] {
    plat::EnterFullScreen();
    DrawHello();
    plat::SetBeforeKeyWaitHook([] {
      static bool done = false;
      if (done) return;
      done = true;
      winsize ws{};
      ws.ws_col = 100;
      ws.ws_row = 30;
      ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);  // SIGWINCH to this process, now
    });
    plat::ReadKey();
  });
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("enlarge")) << run.out;
  const size_t mark = run.out.find("enlarge");
  EXPECT_TRUE(run.WaitFor("Hello", mark)) << run.out.substr(mark);
  run.Send("x");
  run.Wait();
}

TEST(TerminalBackend, SpeakerAndCursorShapes) {
  // The Linux console has its own cursor shapes and no alternate screen.
  struct Case {
    const char* term;
    const char* tone;
    const char* underline;
    const char* block;
    const char* leave;
  };
  const Case kCases[] = {
      {"linux", "\x1b[10;956]\x1b[11;30]\a\x1b[10]\x1b[11]", "\x1b[?2c", "\x1b[?6c",
       "\x1b[?0c\x1b[?7h\x1b[?25h\x1b[H\x1b[2J"},
      {"xterm", "\a", "\x1b[3 q", "\x1b[1 q", "\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l"},
  };
  for (const Case& c : kCases) {
    PtyRun run(
        "C.UTF-8", 80, 25,
        [] {
          plat::EnterFullScreen();
          plat::SetCursor(plat::kCursorNormal);
          Con().screen.GotoXY(7, 3);
          plat::Flush();
          plat::SoundTone(956, 30);
          plat::SetCursor(plat::kCursorBlock);
          plat::Flush();
          plat::SetCursor(plat::kCursorHidden);
          Con().screen.Write("*");
          plat::Flush();
          plat::ReadKey();
        },
        c.term);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("*")) << run.out;
    const std::string& o = run.out;
    const size_t underline = o.find(std::string(c.underline) + "\x1b[3;7H\x1b[?25h");
    const size_t tone = o.find(c.tone, underline);
    const size_t block = o.find(c.block, tone);
    const size_t hidden = o.find("\x1b[?25l", block);
    EXPECT_NE(underline, std::string::npos) << c.term;
    EXPECT_NE(tone, std::string::npos) << c.term;
    EXPECT_NE(block, std::string::npos) << c.term;
    EXPECT_NE(hidden, std::string::npos) << c.term;
    if (std::string(c.term) == "xterm") {
      EXPECT_EQ(o.find("956]"), std::string::npos);
      EXPECT_EQ(o.find("\x1b[?6c"), std::string::npos);
    }
    run.Send("x");
    run.Wait();
    EXPECT_NE(o.find(c.leave, hidden), std::string::npos) << c.term;
  }
}

// DOS left its shell with "EXIT": bash and sh take it too, and still read
// the sysop's own start-up file; the file added for it is gone afterwards.
TEST(InteractiveShell, ExitInCapitalsLeavesItAndTheSysopsStartupFileIsRead) {
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    if (!plat::IsExecutableFile(shell)) continue;
    SCOPED_TRACE(shell);
    const TempDir temp("duv_shell");
    const std::string dir = temp.path().string();
    for (const char* own : {"/.bashrc", "/shrc"}) std::ofstream(dir + own) << "alias HI='echo rc-$((6*7))'\n";
    PtyRun run("C.UTF-8", 80, 25, [&] {
      setenv("HOME", dir.c_str(), 1);
      setenv("ENV", (dir + "/shrc").c_str(), 1);
      setenv("TMPDIR", dir.c_str(), 1);
      setenv("HISTFILE", "/dev/null", 1);
      const int rc = plat::RunInteractiveShell(shell);
      Con().screen.Write("RC=" + std::to_string(rc) + "\r\n");
    });
    ASSERT_TRUE(run.Started());
    run.Send("HI\rEXIT 7\r");
    EXPECT_TRUE(run.WaitFor("RC=7")) << run.out;
    EXPECT_NE(run.out.find("rc-42"), std::string::npos) << run.out;
    run.Wait();
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_FALSE(e.path().filename().string().starts_with("duv-shell-")) << e.path();
  }
}

// Standard output that is no terminal: plain lines, no escape sequences.
TEST(PlainBackend, LinesWithoutEscapesAndKeysFromInput) {
  struct Case {
    const char* lang;
    std::string expected;
  };
  // Off a terminal: UTF-8, or ASCII in any other locale (the lines end in
  // mail and the journal); raw code page 437 only when DUV_CHARSET asks.
  for (const Case& c :
       {Case{"C.UTF-8", "Compiling \xe2\x94\x80 ok\nError : "}, Case{"C", "Compiling - ok\nError : "},
        Case{"cp437", "Compiling \xC4 ok\nError : "}}) {
    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    const bool raw = std::string(c.lang) == "cp437";
    setenv("LANG", raw ? "C" : c.lang, 1);
    if (raw) setenv("DUV_CHARSET", "cp437", 1);
    Con().backend = plat::MakePlainBackend(in[0], out[1]);
    unsetenv("DUV_CHARSET");
    Con().fullScreen = false;
    auto& s = Con().screen;
    s.attr = 0x1E;
    s.Write("Compiling \xC4 ");
    s.attr = 0x0F;
    s.Write("ok\r\nError : ");
    plat::Flush();
    EXPECT_FALSE(Con().backend->IsInteractive());
    ASSERT_EQ(write(in[1], "\x1b[B\n", 4), 4);
    close(in[1]);
    const plat::Key down = plat::ReadKey();
    EXPECT_EQ(down.ch, 0);
    EXPECT_EQ(down.scan, 80);
    EXPECT_EQ(plat::ReadKey().ch, 13);  // a line end of the input is ENTER
    EXPECT_EQ(plat::ReadKey().ch, 27);  // end of input: ESC
    // A screen waiting for ENTER must not spin on ESC for ever.
    int escs = 1;
    EXPECT_THROW(while (plat::ReadKey().ch == 27 && escs < 10000)++ escs, plat::IoError);
    EXPECT_GE(escs, 20) << c.lang;
    close(out[1]);
    std::string got(256, '\0');
    got.resize(static_cast<size_t>(read(out[0], got.data(), got.size())));
    EXPECT_EQ(got, c.expected) << c.lang;
    close(out[0]);
    close(in[0]);
    plat::UseScriptedBackend();
  }
  unsetenv("LANG");
}

}  // namespace
