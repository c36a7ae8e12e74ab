// The scripted back end: keys from readable names, a virtual clock, beeps and
// console lines recorded.
#include <stdexcept>
#include <string>

#include "tests/support/scripted_backend.h"
#include "platform/keys.h"

namespace plat {

namespace {

// One fixed name and the key it stands for; names with a computed part (letters, function keys,
// mouse cells) are worked out in NameToKey and its helpers.
struct NamedKey {
  std::string_view name;
  Key key;
};

// A key has either a character or a scan code, and the other field is 0: Ch makes the first kind,
// Ext the second.
constexpr Key Ch(uint8_t c, uint8_t shift = 0) { return Key{c, 0, shift}; }
constexpr Key Ext(uint8_t scan, uint8_t shift = 0) { return Key{0, scan, shift}; }

// Searched first and by exact match, so "CTRL-UP" or "SHIFT-TAB" never reaches the prefix rules
// further down.
constexpr NamedKey kNamed[] = {
    {"ENTER", Ch(13)},
    {"ESC", Ch(27)},
    {"TAB", Ch(9)},
    {"BS", Ch(8)},
    {"SPACE", Ch(' ')},
    {"CTRL-ENTER", Ch(10, kShiftCtrl)},
    {"SHIFT-TAB", Ext(kScanShiftTab, kShiftLeft)},
    {"UP", Ext(kScanUp)},
    {"DOWN", Ext(kScanDown)},
    {"LEFT", Ext(kScanLeft)},
    {"RIGHT", Ext(kScanRight)},
    {"HOME", Ext(kScanHome)},
    {"END", Ext(kScanEnd)},
    {"PGUP", Ext(kScanPgUp)},
    {"PGDN", Ext(kScanPgDn)},
    {"INS", Ext(kScanIns)},
    {"DEL", Ext(kScanDel)},
    {"SHIFT-UP", Ext(kScanUp, kShiftLeft)},
    {"SHIFT-DOWN", Ext(kScanDown, kShiftLeft)},
    {"SHIFT-LEFT", Ext(kScanLeft, kShiftLeft)},
    {"SHIFT-RIGHT", Ext(kScanRight, kShiftLeft)},
    {"SHIFT-HOME", Ext(kScanHome, kShiftLeft)},
    {"SHIFT-END", Ext(kScanEnd, kShiftLeft)},
    {"SHIFT-PGUP", Ext(kScanPgUp, kShiftLeft)},
    {"SHIFT-PGDN", Ext(kScanPgDn, kShiftLeft)},
    {"SHIFT-INS", Ext(kScanIns, kShiftLeft)},
    {"SHIFT-DEL", Ext(kScanDel, kShiftLeft)},
    {"CTRL-LEFT", Ext(kScanCtrlLeft, kShiftCtrl)},
    {"CTRL-RIGHT", Ext(kScanCtrlRight, kShiftCtrl)},
    {"CTRL-HOME", Ext(kScanCtrlHome, kShiftCtrl)},
    {"CTRL-END", Ext(kScanCtrlEnd, kShiftCtrl)},
    {"CTRL-PGUP", Ext(kScanCtrlPgUp, kShiftCtrl)},
    {"CTRL-PGDN", Ext(kScanCtrlPgDn, kShiftCtrl)},
    {"CTRL-UP", Ext(kScanCtrlUp, kShiftCtrl)},
    {"CTRL-DOWN", Ext(kScanCtrlDown, kShiftCtrl)},
    {"CTRL-INS", Ext(kScanCtrlIns, kShiftCtrl)},
    {"CTRL-DEL", Ext(kScanCtrlDel, kShiftCtrl)},
};

// "F1".."F10" with their prefixes; returns false when the name is not one.
bool FunctionKey(std::string_view name, Key& out) {
  // Each prefix picks its own base scan code and shift state and is then cut off, so one digit
  // parser serves all four groups.
  uint8_t base = kScanF1, shift = 0;
  if (name.starts_with("SHIFT-")) {
    base = kScanShiftF1;
    shift = kShiftLeft;
    name.remove_prefix(6);
  } else if (name.starts_with("CTRL-")) {
    base = kScanCtrlF1;
    shift = kShiftCtrl;
    name.remove_prefix(5);
  } else if (name.starts_with("ALT-")) {
    base = kScanAltF1;
    shift = kShiftAlt;
    name.remove_prefix(4);
  }
  // "F" and one or two digits must remain; other names are left to the caller's next rule.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return false;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10) return false;
  // Counts on the ten scan codes of a group being consecutive: "SHIFT-F3" gives kScanShiftF1 + 2.
  out = Ext(static_cast<uint8_t>(base + n - 1), shift);
  return true;
}

// "CLICK:col,row", "DCLICK:", "WHEELUP:", "WHEELDOWN:"; false when the name
// is not one.
bool MouseName(std::string_view name, Key& out) {
  struct Kind {
    std::string_view prefix;
    MouseAction action;
  };
  // The order is free: starts_with compares from the first character, so "DCLICK:" does not match
  // "CLICK:".
  static constexpr Kind kKinds[] = {{"CLICK:", MouseAction::Click},
                                    {"DCLICK:", MouseAction::DoubleClick},
                                    {"WHEELUP:", MouseAction::WheelUp},
                                    {"WHEELDOWN:", MouseAction::WheelDown}};
  for (const Kind& k : kKinds) {
    if (!name.starts_with(k.prefix)) continue;
    const std::string rest(name.substr(k.prefix.size()));
    const size_t comma = rest.find(',');
    // Once the prefix matches, a bad position is an error rather than "not a mouse name";
    // std::stoi likewise throws when a number is missing.
    if (comma == std::string::npos) throw std::invalid_argument("mouse key without col,row: " + rest);
    // "CLICK:10,5" leaves "10,5", with the comma at index 2, and gives column 10, row 5.
    out = MouseKey(k.action, std::stoi(rest.substr(0, comma)), std::stoi(rest.substr(comma + 1)));
    return true;
  }
  return false;
}

// Tries the rules from the most specific to the least and throws when none fits, so a misspelt
// name stops the test instead of being typed as text.
Key NameToKey(std::string_view name) {
  for (const NamedKey& k : kNamed)
    if (k.name == name) return k.key;
  Key k;
  if (MouseName(name, k)) return k;
  if (FunctionKey(name, k)) return k;
  // Exactly one character after the prefix, a capital letter: "CTRL-C" gives 'C' - 'A' + 1 = 3.
  if (name.size() == 6 && name.starts_with("CTRL-")) {
    char c = name[5];
    if (c >= 'A' && c <= 'Z') return Ch(static_cast<uint8_t>(c - 'A' + 1), kShiftCtrl);
  }
  if (name.size() == 5 && name.starts_with("ALT-")) {
    // A character without an Alt scan code gives no positive value here and falls through to the
    // throw at the end.
    int scan = AltScanCode(static_cast<uint8_t>(name[4]));
    if (scan > 0) return Ext(static_cast<uint8_t>(scan), kShiftAlt);
  }
  if (name.size() == 1) return Ch(static_cast<uint8_t>(name[0]));
  throw std::invalid_argument("unknown key name: " + std::string(name));
}

}  // namespace

// Walks the names from left to right and queues the keys as it goes, so names before a bad one are
// already queued when it throws.
void ScriptedBackend::Push(std::string_view names) {
  size_t i = 0;
  while (i < names.size()) {
    if (names[i] == ' ') {
      ++i;
      continue;
    }
    if (names[i] == '\'') {
      // There is no escape for a quote inside quoted text; an apostrophe has to go through Type or
      // PushKey. Two quotes in a row queue nothing.
      size_t end = names.find('\'', i + 1);
      if (end == std::string_view::npos) throw std::invalid_argument("unterminated quote in keys");
      Type(names.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = names.find(' ', i);
    if (end == std::string_view::npos) end = names.size();
    PushKey(NameToKey(names.substr(i, end - i)));
    i = end;
  }
}

void ScriptedBackend::PushKey(Key k) { keys.push_back(k); }

// Takes the characters as they are, spaces and quotes included, without looking for key names.
void ScriptedBackend::Type(std::string_view text) {
  for (char c : text) keys.push_back(Ch(static_cast<uint8_t>(c)));
}

Key ScriptedBackend::WaitKey(const Screen&) {
  // Throwing ends a script that is too short; waiting would hang the test, as nothing else fills
  // the queue.
  if (keys.empty()) throw ScriptExhausted();
  Key k = keys.front();
  keys.pop_front();
  return k;
}

// Collects the pieces of a line until endLine: "Err" without it and then "or" with it record one
// line "Error". Only the characters are kept, not the attributes.
void ScriptedBackend::LineOutCells(const std::vector<Cell>& cells, bool endLine) {
  for (const Cell& c : cells) openLine.push_back(static_cast<char>(c.ch));
  if (endLine) {
    lines.push_back(openLine);
    openLine.clear();
  }
}

void ScriptedBackend::SuspendForChild() {
  ++children;
  // A copy, so the test can still see this picture after later drawing has changed the screen.
  screenAtChild = Con().screen.cells;
}

ScriptedBackend& UseScriptedBackend() {
  Console& con = Con();
  auto sb = std::make_unique<ScriptedBackend>();
  // Taken before the move; the object keeps its address when the console takes ownership. The
  // reference ends when another back end is installed, also by calling this function again.
  ScriptedBackend& ref = *sb;
  con.backend = std::move(sb);
  // Replaces the whole screen state, then blanks the cells explicitly, so the start picture does
  // not depend on the previous test.
  con.screen = Screen{};
  con.screen.cells.fill(Cell{});
  con.fullScreen = false;
  con.lineCells.clear();
  con.clickZones.clear();
  return ref;
}

}  // namespace plat
