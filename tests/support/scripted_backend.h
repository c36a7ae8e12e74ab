// The scripted back end of the console: keys from a queue of readable names,
// the screen readable, beeps and console lines recorded, a virtual clock.
// Test code only (tests and benchmarks); the programs never link it.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace plat {

struct ScriptedBackend : Backend {
  std::deque<Key> keys;
  std::vector<std::pair<int, int>> tones;  // (hz, ms)
  std::vector<std::string> lines;          // console lines, finished ones
  std::string openLine;                    // console line not yet ended
  int64_t clockMs = 0;
  int presents = 0;
  std::vector<std::string> presentedTopRows;  // row 1 as each Present showed it
  int children = 0;                           // SuspendForChild calls
  ScreenImage screenAtChild{};                // the screen as the last child found it

  // Names: "ENTER", "ESC", "TAB", "SHIFT-TAB", "BS", "SPACE", "UP", "DOWN",
  // "LEFT", "RIGHT", "HOME", "END", "PGUP", "PGDN", "INS", "DEL", "F1".."F10"
  // (also "SHIFT-", "CTRL-", "ALT-F1".."F10"), "ALT-A".."ALT-Z", "ALT-0"..,
  // "CTRL-A".."CTRL-Z", "CTRL-ENTER" (10), "CTRL-" and "SHIFT-" with the
  // cursor keys ("CTRL-HOME", "CTRL-PGDN", "SHIFT-LEFT", ...); a single
  // character is typed as it is; "'any text'" (spaces allowed) is typed
  // character by character; "CLICK:col,row", "DCLICK:col,row",
  // "WHEELUP:col,row" and "WHEELDOWN:col,row" are mouse keys on that cell.
  // Space-separated; an unknown name throws
  // std::invalid_argument.
  void Push(std::string_view names);
  void PushKey(Key k);
  void Type(std::string_view text);

  void Present(const Screen& s) override {
    ++presents;
    presentedTopRows.push_back(s.RowText(1));
  }
  bool KeyAvailable() override { return !keys.empty(); }
  Key WaitKey(const Screen& s) override;  // throws when the queue is empty
  void Tone(int hz, int ms) override {
    tones.emplace_back(hz, ms);
    clockMs += ms;
  }
  void DelayMs(int ms) override { clockMs += ms; }
  int64_t NowMs() override { return clockMs; }
  void LineOut(std::string_view t, uint8_t) override { lines.emplace_back(t); }
  void LineOutCells(const std::vector<Cell>& cells, bool endLine) override;
  void SuspendForChild() override;
  void ResumeAfterChild() override {}
  void Finish(bool) override {}
  bool IsInteractive() const override { return true; }
  int rows = kRows;  // the terminal's height
  int Rows() override { return rows; }
};

// Thrown by the scripted back end when a test runs out of keys.
struct ScriptExhausted : std::exception {
  const char* what() const noexcept override { return "scripted keys exhausted"; }
};

// Installs a fresh scripted back end and resets the console (blank screen in
// attribute 07h, cursor 1,1, no pending key, not full screen).
ScriptedBackend& UseScriptedBackend();

}  // namespace plat
