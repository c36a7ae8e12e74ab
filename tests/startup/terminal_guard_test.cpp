// However the program body ends, the full screen is left and a fault is
// reported as a console line with exit code 1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "duv/startup/startup.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tests/support/scripted_backend.h"

namespace {

// Keeps what the base class's empty Finish would drop: how often it was called and the last
// argument.
struct RecordingBackend : plat::ScriptedBackend {
  int finishes = 0;
  bool keptPicture = false;
  void Finish(bool keepPicture) override {
    ++finishes;
    keptPicture = keepPicture;
  }
};

TEST(TerminalGuard, LeavesTheFullScreenHoweverTheBodyEnds) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int code;
    bool keptPicture;
    std::string lastLine;  // empty: no console line
  };
  // The I/O row builds its expected text from the same exception's what(), so it pins the "Error :
  // " prefix and leaves the wording to IoError.
  const Case cases[] = {
      {"normal end", [] { return 0; }, 0, true, ""},
      {"failed action", [] { return 1; }, 1, true, ""},
      {"I/O error", []() -> int { throw plat::IoError("write", "C:\\DUV\\DUV.BCF", "disk full"); }, 1, false,
       "Error : " + std::string(plat::IoError("write", "C:\\DUV\\DUV.BCF", "disk full").what())},
      {"other fault", []() -> int { throw std::length_error("basic_string::append"); }, 1, false,
       "Error : unexpected failure (basic_string::append)"},
      {"not a std::exception", []() -> int { throw 42; }, 1, false, "Error : unexpected failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the console for each row, so no state of one case reaches the next; the plain back
    // end it installs is replaced just below.
    plat::UseScriptedBackend();
    auto owned = std::make_unique<RecordingBackend>();
    // Taken before the move: the console owns the back end afterwards, and this pointer holds only
    // while that one stays installed.
    RecordingBackend* backend = owned.get();
    plat::Con().backend = std::move(owned);
    const int code = RunAndRestoreTerminal([&] {
      plat::EnterFullScreen();
      return c.body();
    });
    EXPECT_EQ(code, c.code);
    EXPECT_FALSE(plat::Con().fullScreen);
    // Exactly one, so a repeated Finish fails as a missing one does.
    EXPECT_EQ(backend->finishes, 1);
    EXPECT_EQ(backend->keptPicture, c.keptPicture);
    if (c.lastLine.empty()) {
      EXPECT_TRUE(backend->lines.empty());
    } else {
      // ASSERT ends the test here, since back() on an empty vector is undefined.
      ASSERT_FALSE(backend->lines.empty());
      EXPECT_EQ(backend->lines.back(), c.lastLine);
    }
  }
}

}  // namespace
