// The back end when standard output is not a terminal (batch runs from cron,
// output piped to a file): console lines as plain text, pictures not drawn.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace plat {

Key KeyAtEndOfInput(int& escsGiven) {
  // Far more than any way out of the screens needs.
  constexpr int kMaxEscs = 100;
  if (escsGiven >= kMaxEscs) throw IoError("Read", "the keyboard", "end of input");
  ++escsGiven;
  return Key{27, 0, 0};
}

namespace {

void WriteAll(int fd, std::string_view s) { ttymode::WriteAll(fd, s); }

class PlainBackend : public Backend {
 public:
  // Console lines off a terminal go to files, mail and the journal: UTF-8 in
  // a UTF-8 locale, else ASCII (raw code page 437 only when DUV_CHARSET asks
  // for it). Typed input is read as the terminal charset says.
  PlainBackend(int inFd, int outFd)
      : in_(inFd),
        out_(outFd),
        cs_(TerminalCharset(Charset::Ascii)),
        inputUtf8_(TerminalCharset() != Charset::Cp437) {}

  void Present(const Screen&) override {}
  bool KeyAvailable() override {
    if (eof_ || !pending_.empty()) return true;
    pollfd p{in_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }
  Key WaitKey(const Screen&) override {
    for (;;) {
      DecodeResult r = DecodeKey(pending_, inputUtf8_, eof_);
      if (r.status == DecodeStatus::Key) {
        pending_.erase(0, r.used);
        // Input here is lines of text (a pipe, a cooked terminal): a line
        // end is the ENTER key, not CTRL-ENTER.
        if (r.key.ch == 10) r.key.ch = 13;
        return r.key;
      }
      if (r.status == DecodeStatus::Rejected) {
        pending_.erase(0, r.used);
        continue;
      }
      if (eof_) return KeyAtEndOfInput(eofEscs_);  // nothing more will come
      char buf[64];
      ssize_t n = ::read(in_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) eof_ = true;
      else pending_.append(buf, static_cast<size_t>(n));
    }
  }
  void Tone(int, int ms) override { DelayMs(ms); }
  void DelayMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void LineOut(std::string_view text, uint8_t) override { WriteAll(out_, EncodeCp437Text(text, cs_) + "\n"); }
  void LineOutCells(const std::vector<Cell>& cells, bool endLine) override {
    std::string text;
    for (const Cell& c : cells) text.push_back(static_cast<char>(c.ch));
    text = EncodeCp437Text(text, cs_);
    if (endLine) text.push_back('\n');
    WriteAll(out_, text);
  }
  void SuspendForChild() override {}
  void ResumeAfterChild() override {}
  void Finish(bool) override {}
  bool IsInteractive() const override { return false; }

 private:
  int in_, out_;
  Charset cs_;
  bool inputUtf8_;
  bool eof_ = false;
  int eofEscs_ = 0;
  std::string pending_;
};

}  // namespace

std::unique_ptr<Backend> MakePlainBackend(int inFd, int outFd) {
  return std::make_unique<PlainBackend>(inFd, outFd);
}

namespace {

// The TERM of a terminal that cannot place the cursor, when that is what
// standard input and output are.
std::optional<std::string> g_termWithoutCursor;

}  // namespace

void UseTerminalBackend() {
  Console& con = Con();
  g_termWithoutCursor.reset();
  if (::isatty(STDOUT_FILENO) && ::isatty(STDIN_FILENO)) {
    TermCaps caps = CapsForTerm(GetEnv("TERM"));
    if (caps.placesCursor) {
      ApplyUserChoices(caps, !GetEnv("NO_COLOR").empty(), GetEnv("DUV_MOUSE") == "0");
      con.backend = MakeTerminalBackend(STDIN_FILENO, STDOUT_FILENO, std::move(caps), TerminalCharset());
      return;
    }
    g_termWithoutCursor = caps.term;
  }
  con.backend = MakePlainBackend(STDIN_FILENO, STDOUT_FILENO);
}

bool TerminalPlacesNoCursor(std::string& term) {
  if (!g_termWithoutCursor) return false;
  term = *g_termWithoutCursor;
  return true;
}

}  // namespace plat
