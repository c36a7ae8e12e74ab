// The real duv binary in a pseudo-terminal: open an area of the sample board,
// tag, cut and paste a description, save, leave, and check the FILES.BBS on
// disk and the terminal after the program ended.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The description words of a file entry: its line and the continuation lines
// after it (which begin with a blank, "+" or "|"), without the name and the
// download counter, letters and digits only (the writer may wrap and mark
// continuations differently from the original file).
std::string DescriptionWords(const std::vector<std::string>& lines, const std::string& name) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(name, 0) != 0) continue;
    std::string first = lines[i].substr(name.size());
    size_t counter = first.find('[');
    if (counter != std::string::npos && counter < 3) first.erase(0, counter + 4);
    text = first;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const std::string& l = lines[j];
      if (l.empty() || (l[0] != ' ' && l[0] != '+' && l[0] != '|')) break;
      text += " " + l;
    }
    break;
  }
  std::string words;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) words += c;
  return words;
}

class PtySession {
 public:
  ~PtySession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  bool Start(const fs::path& board) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (chdir(board.c_str()) != 0) _exit(127);
      clearenv();
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("TZ", "UTC", 1);
      setenv("DUV_DRIVE_C", board.c_str(), 1);
      setenv("PROBOARD", "C:\\PB", 1);
      setenv("DUV_HOME", (board / "DUV").c_str(), 1);
      execl(DUV_EXE, DUV_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
    Settle();
    return true;
  }

  // Reads what the program writes until it has been quiet for a while.
  void Settle() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 150) <= 0) return;
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      out_.append(buf, static_cast<size_t>(n));
    }
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    Settle();
  }

  // Sends, then reads until the text shows up in what follows (a child program
  // ran and the full screen came back), at most ten seconds.
  void SendAndWaitFor(const std::string& bytes, const std::string& text) {
    const size_t from = out_.size();
    Send(bytes);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out_.find(text, from) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      out_.append(buf, static_cast<size_t>(n));
    }
    Settle();
  }

  // Waits for the program to end; its exit code, -1 when it did not end.
  int Wait() {
    for (int i = 0; i < 100; ++i) {
      Settle();
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(50000);
    }
    return -1;
  }

  bool TerminalRestored() const {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }

  const std::string& Output() const { return out_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
};

// A copy of the sample board for each test, with its Utilities & Tools area.
class EditSession : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = fs::path(DUV_BINARY_DIR) / "sample-board";
    ASSERT_TRUE(fs::exists(source / "PB" / "FILECFG.PRO")) << "sample board not built";
    fs::copy(source, board, fs::copy_options::recursive);
  }
  const TempDir temp{"duv-pty"};
  const fs::path& board = temp.path();
  const fs::path filesBbs = board / "FILES" / "UTILS" / "FILES.BBS";
};

TEST_F(EditSession, TagCutPasteSaveAndLeave) {
  std::vector<std::string> before = Lines(ReadFile(filesBbs));
  std::string cut = DescriptionWords(before, "DUVDOS10.ZIP");
  ASSERT_NE(cut.find("EditorforFILESBBS"), std::string::npos) << cut;

  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    EXPECT_NE(s.Output().find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
    s.Send("e");            // Edit areas
    s.Send("\r");           // the first area: Utilities & Tools
    s.Send("\x1b[B");       // from the comment block to DUVDOS10.ZIP
    s.Send(" ");            // tag it (moves down)
    s.Send("\x1b[A");       // back
    s.Send("\x18");         // CTRL-X: cut its description
    s.Send("\x1b[B");       // UNIVBE51.ZIP
    s.Send("\x16");         // CTRL-V: paste
    s.Send("\x1bOQ");       // F2: save
    s.Send("\x1b");         // ESC: leave the area (saved, so no question)
    s.Send("\x1b");         // ESC: leave the area selection
    s.Send("x");            // Exit
    EXPECT_EQ(s.Wait(), 0);
    const std::string& out = s.Output();
    size_t enter = out.rfind("\x1b[?1049h");
    size_t leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << "alternate screen not left";
    EXPECT_GT(leave, enter);
    size_t shown = out.rfind("\x1b[?25h");
    size_t hidden = out.rfind("\x1b[?25l");
    ASSERT_NE(shown, std::string::npos);
    EXPECT_TRUE(hidden == std::string::npos || shown > hidden) << "cursor left hidden";
    EXPECT_TRUE(s.TerminalRestored());
  }

  std::vector<std::string> after = Lines(ReadFile(filesBbs));
  EXPECT_EQ(DescriptionWords(after, "DUVDOS10.ZIP"), "");
  EXPECT_EQ(DescriptionWords(after, "UNIVBE51.ZIP"), cut);
  EXPECT_EQ(ReadFile(filesBbs).find("UniVBE 5.1"), std::string::npos);
  EXPECT_TRUE(fs::exists(board / "FILES" / "UTILS" / "FILES.BAK"));
}

}  // namespace

namespace {

// CTRL-G on a tagged ZIP runs the real unzip from the sample board's DUV.CFG
// and fills the entry's description from its FILE_ID.DIZ; F2 saves it.
TEST_F(EditSession, GetDescriptionFromATaggedZipAndSave) {
  if (access("/usr/bin/unzip", X_OK) != 0) GTEST_SKIP() << "unzip is not installed";
  ASSERT_NE(DescriptionWords(Lines(ReadFile(filesBbs)), "PB220D.ZIP").find("ProBoard220BBSsoftware"),
            std::string::npos);
  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    s.Send("e");                     // Edit areas
    s.Send("\r");                    // Utilities & Tools
    s.Send("\x1b[B\x1b[B\x1b[B");    // comment block -> PB220D.ZIP
    s.Send(" ");                     // tag it
    s.SendAndWaitFor("\x07", "\x1b[?1049h");  // CTRL-G: unzip runs, the full screen returns
    s.Send("\x1bOQ");                // F2
    s.Send("\x1b");
    s.Send("\x1b");
    s.Send("x");
    const int rc = s.Wait();
    EXPECT_EQ(rc, 0) << s.Output().substr(s.Output().size() > 3000 ? s.Output().size() - 3000 : 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  const std::string words = DescriptionWords(Lines(ReadFile(filesBbs)), "PB220D.ZIP");
  EXPECT_NE(words.find("ProBoardv22ProfessionalBBSSystemDemo2lineversion"), std::string::npos) << words;
  EXPECT_EQ(words.find("ProBoard220BBSsoftware"), std::string::npos) << words;
  EXPECT_TRUE(fs::is_empty(board / "DUV" / "TEMP")) << "FILE_ID.DIZ is removed after reading";
}

}  // namespace

namespace {

// E opens the description editor on LIST95.EXE; typing past column 45 wraps
// the last word onto a second line, which F2 writes as a continuation line.
TEST_F(EditSession, EditorWrapsATypedDescriptionAndSaves) {
  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    s.Send("e");                                 // Edit areas
    s.Send("\r");                                // Utilities & Tools
    s.Send("\x1b[B\x1b[B\x1b[B\x1b[B");          // comment block -> LIST95.EXE
    // Each step waits for its screen: a slow start must not run an ESC into
    // the bytes of the next key.
    s.SendAndWaitFor("e", "EOD");                // the description editor
    s.Send("\x1b[F");                            // End of the line
    s.Send(" and pager for DOS, with search and hex view");
    s.SendAndWaitFor("\x1b", "Entry");           // ESC: done, the area screen again
    s.Send("\x1bOQ");                            // F2: save
    s.Send("\x1b");
    s.Send("\x1b");
    s.Send("x");
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  const std::vector<std::string> lines = Lines(ReadFile(filesBbs));
  size_t at = 0;
  while (at < lines.size() && lines[at].rfind("LIST95.EXE", 0) != 0) ++at;
  ASSERT_LT(at + 1, lines.size());
  EXPECT_EQ(lines[at], "LIST95.EXE   [07] LIST text file viewer and pager for DOS, with");
  const std::string& next = lines[at + 1];
  // A continuation: blanks, the ExtendedDescChar, the carried words.
  ASSERT_NE(next.find('+'), std::string::npos) << next;
  const std::string carried = next.substr(next.find('+') + 1);
  EXPECT_EQ(carried.substr(carried.find_first_not_of(' ')), "search and hex view") << next;
  EXPECT_EQ(next.find_first_not_of(' '), next.find('+')) << next;
  EXPECT_EQ(lines[at + 2].rfind("PKZ204G.EXE", 0), 0u);
}

}  // namespace

namespace {

// H on a tagged file of the Utilities area, to the Pictures area picked in
// the area selection: the file moves, its entry is appended to the Pictures
// FILES.BBS and is gone from the Utilities one after F2.
TEST_F(EditSession, HurlATaggedFileToAnotherArea) {
  const fs::path utils = board / "FILES" / "UTILS", pics = board / "FILES" / "PICS";
  const std::string moved = ReadFile(utils / "DUVDOS10.ZIP");
  const std::string picsBefore = ReadFile(pics / "FILES.BBS");
  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    s.Send("e");           // Edit areas
    s.Send("\r");          // Utilities & Tools
    s.Send("\x1b[B");      // DUVDOS10.ZIP
    s.Send(" ");           // tag it
    s.Send("h");           // Hurl
    s.SendAndWaitFor("a", "hurl to");  // to an area: the selection opens on this one
    s.Send("\x1b[B");      // Pictures
    s.SendAndWaitFor("\r", "Save & exit");  // the edit screen is back after the hurl
    s.Send("\x1bOQ");      // F2
    s.Send("\x1b");
    s.Send("\x1b");
    s.Send("x");
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  EXPECT_FALSE(fs::exists(utils / "DUVDOS10.ZIP"));
  EXPECT_EQ(ReadFile(pics / "DUVDOS10.ZIP"), moved);
  const std::string picsAfter = ReadFile(pics / "FILES.BBS");
  ASSERT_EQ(picsAfter.substr(0, picsBefore.size()), picsBefore);
  // In the Pictures area's own layout: the size after the name.
  const std::vector<std::string> added = Lines(picsAfter.substr(picsBefore.size()));
  ASSERT_GE(added.size(), 3u) << picsAfter;
  std::string size = std::to_string(moved.size());
  size.insert(0, 8 - size.size(), ' ');
  EXPECT_EQ(added[0], "DUVDOS10.ZIP " + size + " [12] Editor for FILES.BBS, the DOS version");
  // The sample's FirstSpaceChar (255) stands for the blank that began the line.
  EXPECT_EQ(added.back(), "+\xFF" "between ProBoard file areas.") << picsAfter;
  EXPECT_EQ(ReadFile(utils / "FILES.BBS").find("DUVDOS10.ZIP"), std::string::npos);
}

}  // namespace
