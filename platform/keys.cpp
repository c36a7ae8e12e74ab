// Terminal input bytes to PC keys. Terminals disagree on almost every key, so
// the decoder knows the xterm, VT220, rxvt and Linux console forms, plus the
// modern modifyOtherKeys and CSI u encodings, and maps them all to what the
// BIOS keyboard would have delivered.
#include "platform/ascii.h"
#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace plat {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Modifier bits as xterm numbers them (parameter - 1).
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModMeta = 8;

// The keys that have no character.
enum class Named { None, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, ShiftTab, F };

DecodeResult Done(Key k, size_t used) { return {DecodeStatus::Key, k, used}; }
DecodeResult Reject(size_t used) { return {DecodeStatus::Rejected, Key{}, used}; }
DecodeResult More() { return {DecodeStatus::NeedMore, Key{}, 0}; }

uint8_t ShiftBits(int mods) {
  uint8_t s = 0;
  if (mods & kModShift) s |= kShiftLeft;
  if (mods & kModCtrl) s |= kShiftCtrl;
  if (mods & (kModAlt | kModMeta)) s |= kShiftAlt;
  return s;
}

// A named key with modifiers as the BIOS gives it; fn is 1..12 for F keys.
std::optional<Key> BiosKey(Named n, int fn, int mods) {
  const uint8_t shift = ShiftBits(mods);
  const bool alt = (mods & (kModAlt | kModMeta)) != 0;
  const bool ctrl = (mods & kModCtrl) != 0;
  const bool shifted = (mods & kModShift) != 0;
  auto ext = [&](int scan) { return Key{0, static_cast<uint8_t>(scan), shift}; };
  if (n == Named::F) {
    if (fn >= 1 && fn <= 10) {
      if (alt) return ext(kScanAltF1 + fn - 1);
      if (ctrl) return ext(kScanCtrlF1 + fn - 1);
      if (shifted) return ext(kScanShiftF1 + fn - 1);
      return ext(kScanF1 + fn - 1);
    }
    if (fn == 11 || fn == 12) {
      int base = alt ? 139 : ctrl ? 137 : shifted ? 135 : kScanF11;
      return ext(base + fn - 11);
    }
    return std::nullopt;
  }
  if (n == Named::ShiftTab) return Key{0, kScanShiftTab, static_cast<uint8_t>(shift | kShiftLeft)};
  struct Row {
    Named n;
    uint8_t plain, ctrl;
  };
  static constexpr Row kRows[] = {
      {Named::Up, kScanUp, kScanCtrlUp},       {Named::Down, kScanDown, kScanCtrlDown},
      {Named::Left, kScanLeft, kScanCtrlLeft}, {Named::Right, kScanRight, kScanCtrlRight},
      {Named::Home, kScanHome, kScanCtrlHome}, {Named::End, kScanEnd, kScanCtrlEnd},
      {Named::PgUp, kScanPgUp, kScanCtrlPgUp}, {Named::PgDn, kScanPgDn, kScanCtrlPgDn},
      {Named::Ins, kScanIns, kScanCtrlIns},    {Named::Del, kScanDel, kScanCtrlDel},
  };
  for (const Row& r : kRows) {
    if (r.n != n) continue;
    // ALT with the cursor block: scan code + 80, as the enhanced keyboard.
    if (alt) return ext(r.plain + 80);
    if (ctrl) return ext(r.ctrl);
    return ext(r.plain);  // shift only shows in the shift state
  }
  return std::nullopt;
}

// A character key (Unicode code point) with modifiers.
std::optional<Key> CharKey(char32_t cp, int mods) {
  const uint8_t shift = ShiftBits(mods);
  const bool alt = (mods & (kModAlt | kModMeta)) != 0;
  const bool ctrl = (mods & kModCtrl) != 0;
  auto ext = [&](int scan) { return Key{0, static_cast<uint8_t>(scan), shift}; };
  auto ch = [&](int c) { return Key{static_cast<uint8_t>(c), 0, shift}; };
  if (cp == 127 || cp == 8) {  // Backspace
    if (alt) return ext(14);
    return ch(ctrl ? 127 : 8);
  }
  if (cp == 13 || cp == 10) {
    if (alt) return ext(28);
    return ch(ctrl || cp == 10 ? 10 : 13);  // CTRL-ENTER is a line feed
  }
  if (cp == 9) {
    if (alt) return ext(165);
    if (ctrl) return ext(148);
    if (mods & kModShift) return BiosKey(Named::ShiftTab, 0, mods);
    return ch(9);
  }
  if (cp == 27) return alt ? ext(1) : ch(27);
  if (cp < 32) return ch(static_cast<int>(cp));  // already a control character
  if (cp < 128) {
    uint8_t c = static_cast<uint8_t>(cp);
    if (alt) {
      int scan = AltScanCode(c);
      if (scan > 0) return ext(scan);
      return ch(c);
    }
    if (ctrl) {
      if (c >= 'a' && c <= 'z') return ch(c - 'a' + 1);
      if (c >= '@' && c <= '_' && c != '@') return ch(c & 0x1F);
      if (c == ' ' || c == '@' || c == '2') return std::nullopt;  // NUL has no key here
      return ch(c);
    }
    if (mods & kModShift) return ch(AsciiUpper(c));
    return ch(c);
  }
  // Typed characters outside code page 437 have no key; the PC's control
  // glyphs (U+263A and so on) would come out as control keys, so they have none.
  int b = UnicodeToCp437(cp);
  if (b < 0x20 || b == 0x7F) return std::nullopt;
  return ch(b);
}

// Length of the UTF-8 sequence a lead byte starts; 0 when it is no lead byte.
size_t Utf8Length(uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// One character of typed text (after any ESC prefix), from offset at.
DecodeResult DecodeChar(std::string_view bytes, size_t at, bool utf8, bool timedOut, int mods) {
  const uint8_t b = static_cast<uint8_t>(bytes[at]);
  char32_t cp = b;
  size_t len = 1;
  if (utf8 && b >= 0x80) {
    len = Utf8Length(b);
    if (len == 0) return Reject(at + 1);
    if (bytes.size() - at < len) {
      // Check what is there is a valid start before waiting for the rest.
      for (size_t i = at + 1; i < bytes.size(); ++i)
        if ((static_cast<uint8_t>(bytes[i]) & 0xC0) != 0x80) return Reject(i);
      return timedOut ? Reject(bytes.size()) : More();
    }
    cp = b & (0xFF >> (len + 1));
    for (size_t i = 1; i < len; ++i) {
      uint8_t c = static_cast<uint8_t>(bytes[at + i]);
      if ((c & 0xC0) != 0x80) return Reject(at + i);
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF))
      return Reject(at + len);
  } else if (!utf8 && b >= 0x80) {
    // A code-page-437 terminal: the byte is the character.
    return Done(Key{b, 0, ShiftBits(mods)}, at + 1);
  }
  if (b == 0 && len == 1) return Reject(at + 1);
  std::optional<Key> k = CharKey(cp, mods);
  if (!k) return Reject(at + len);
  return Done(*k, at + len);
}

int ModsFromParam(int p) { return p >= 2 ? (p - 1) & (kModShift | kModAlt | kModCtrl | kModMeta) : 0; }

// A final letter of CSI/SS3 that names a key by itself.
Named LetterKey(uint8_t f, int& fn) {
  switch (f) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'Z': return Named::ShiftTab;
    case 'P': fn = 1; return Named::F;
    case 'Q': fn = 2; return Named::F;
    case 'R': fn = 3; return Named::F;
    case 'S': fn = 4; return Named::F;
    default: return Named::None;
  }
}

// The number before "~": VT220 / xterm / rxvt / Linux console editing and
// function keys.
Named TildeKey(int code, int& fn, int& mods) {
  switch (code) {
    case 1:
    case 7: return Named::Home;
    case 2: return Named::Ins;
    case 3: return Named::Del;
    case 4:
    case 8: return Named::End;
    case 5: return Named::PgUp;
    case 6: return Named::PgDn;
    default: break;
  }
  static constexpr std::array<std::pair<int, int>, 12> kF = {{{11, 1},
                                                              {12, 2},
                                                              {13, 3},
                                                              {14, 4},
                                                              {15, 5},
                                                              {17, 6},
                                                              {18, 7},
                                                              {19, 8},
                                                              {20, 9},
                                                              {21, 10},
                                                              {23, 11},
                                                              {24, 12}}};
  for (auto [c, f] : kF)
    if (c == code) {
      fn = f;
      return Named::F;
    }
  // F13..F20 of rxvt and the Linux console are Shift-F3..Shift-F10.
  static constexpr std::array<std::pair<int, int>, 8> kShiftF = {
      {{25, 3}, {26, 4}, {28, 5}, {29, 6}, {31, 7}, {32, 8}, {33, 9}, {34, 10}}};
  for (auto [c, f] : kShiftF)
    if (c == code) {
      fn = f;
      mods |= kModShift;
      return Named::F;
    }
  return Named::None;
}

DecodeResult FromNamed(Named n, int fn, int mods, size_t used) {
  if (n == Named::None) return Reject(used);
  std::optional<Key> k = BiosKey(n, fn, mods);
  if (!k) return Reject(used);
  return Done(*k, used);
}

// A mouse report: button code b (xterm's: low two bits the button, 4 shift,
// 8 meta, 16 ctrl, 32 motion, 64 the wheel) at 1-based col, row; press false
// for a release. Only a press of the left button and the wheel are keys.
DecodeResult MouseKey(int b, int col, int row, bool press, size_t used) {
  if (!press || (b & 32) || col < 1 || row < 1) return Reject(used);
  MouseAction a = MouseAction::None;
  if (b & 64) {
    if ((b & 3) == 0) a = MouseAction::WheelUp;
    if ((b & 3) == 1) a = MouseAction::WheelDown;
  } else if ((b & 3) == 0) {
    a = MouseAction::Click;
  }
  if (a == MouseAction::None) return Reject(used);
  uint8_t shift = 0;
  if (b & 4) shift |= kShiftLeft;
  if (b & 8) shift |= kShiftAlt;
  if (b & 16) shift |= kShiftCtrl;
  Key k{0,
        kScanMouse,
        shift,
        a,
        static_cast<uint16_t>(std::min(col, 0xFFFF)),
        static_cast<uint16_t>(std::min(row, 0xFFFF))};
  return Done(k, used);
}

// SGR (1006) report, bytes from `at` follow "ESC [ <": b ; col ; row, then M
// for a press, m for a release.
DecodeResult DecodeSgrMouse(std::string_view bytes, size_t at, bool timedOut) {
  constexpr size_t kMaxLen = 24;
  int n[3] = {0, 0, 0};
  int which = 0;
  for (size_t i = at; i < bytes.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (i - at > kMaxLen) return Reject(i);
    if (c >= '0' && c <= '9') {
      n[which] = std::min(n[which] * 10 + (c - '0'), 100000);
    } else if (c == ';' && which < 2) {
      ++which;
    } else if ((c == 'M' || c == 'm') && which == 2) {
      return MouseKey(n[0], n[1], n[2], c == 'M', i + 1);
    } else {
      return Reject(i + 1);
    }
  }
  return timedOut ? Reject(bytes.size()) : More();
}

// ESC [ ... : bytes from `at` follow the "[".
DecodeResult DecodeCsi(std::string_view bytes, size_t at, bool timedOut, int extraMods) {
  constexpr size_t kMaxLen = 40;
  if (at < bytes.size() && bytes[at] == '<') return DecodeSgrMouse(bytes, at + 1, timedOut);
  // X10 report of terminals without SGR reports: ESC [ M and three bytes,
  // each 32 + the button code, the column, the row.
  if (at < bytes.size() && bytes[at] == 'M' && extraMods == 0) {
    if (bytes.size() < at + 4) return timedOut ? Reject(bytes.size()) : More();
    const int b = static_cast<uint8_t>(bytes[at + 1]) - 32;
    const int col = static_cast<uint8_t>(bytes[at + 2]) - 32, row = static_cast<uint8_t>(bytes[at + 3]) - 32;
    // Code 3 is the release of any button.
    return MouseKey(b, col, row, (b & 3) != 3 || (b & 64), at + 4);
  }
  // Linux console F1..F5: ESC [ [ A..E.
  if (at < bytes.size() && bytes[at] == '[') {
    if (at + 1 >= bytes.size()) return timedOut ? Reject(bytes.size()) : More();
    uint8_t f = static_cast<uint8_t>(bytes[at + 1]);
    if (f >= 'A' && f <= 'E') return FromNamed(Named::F, f - 'A' + 1, extraMods, at + 2);
    return Reject(at + 2);
  }
  std::vector<int> params;
  int cur = -1;
  bool priv = false;
  size_t i = at;
  for (; i < bytes.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (i - at > kMaxLen) return Reject(i);
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 1'000'000) cur = 1'000'000;
    } else if (c == ';') {
      params.push_back(cur);
      cur = -1;
    } else if (c == ':') {
      // Sub-parameters (CSI u alternate keys, event types): keep the first.
      params.push_back(cur);
      cur = -1;
      while (i + 1 < bytes.size() &&
             (std::isdigit(static_cast<unsigned char>(bytes[i + 1])) || bytes[i + 1] == ':'))
        ++i;
      if (i + 1 < bytes.size() && bytes[i + 1] == ';') ++i;
    } else if (c == '<' || c == '=' || c == '>' || c == '?') {
      priv = true;  // mouse and device reports: not keys
    } else if (c == '$' && !priv) {
      // rxvt: "$" ends a shifted key.
      break;
    } else if (c >= 0x20 && c <= 0x2F) {
      // Intermediate bytes are part of no key we know; wait for the final.
      priv = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return Reject(i);  // control character inside: garbage
    }
  }
  if (i >= bytes.size()) return timedOut ? Reject(bytes.size()) : More();
  params.push_back(cur);
  const uint8_t final = static_cast<uint8_t>(bytes[i]);
  const size_t used = i + 1;
  if (priv) return Reject(used);
  auto param = [&](size_t k, int dflt) { return k < params.size() && params[k] >= 0 ? params[k] : dflt; };
  int mods = extraMods | ModsFromParam(param(1, 1));
  int fn = 0;
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@': {
      int code = param(0, 0);
      if (final == '$') mods |= kModShift;
      if (final == '^') mods |= kModCtrl;
      if (final == '@') mods |= kModCtrl | kModShift;
      if (code == 27 && final == '~') {
        // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
        int cp = param(2, -1);
        if (cp < 0) return Reject(used);
        std::optional<Key> k = CharKey(static_cast<char32_t>(cp), mods);
        if (!k) return Reject(used);
        return Done(*k, used);
      }
      Named n = TildeKey(code, fn, mods);
      return FromNamed(n, fn, mods, used);
    }
    case 'u': {
      // CSI code ; mods u
      int cp = param(0, -1);
      if (cp < 0) return Reject(used);
      std::optional<Key> k = CharKey(static_cast<char32_t>(cp), mods);
      if (!k) return Reject(used);
      return Done(*k, used);
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd': {
      // rxvt shifted arrows.
      Named n = LetterKey(static_cast<uint8_t>(AsciiUpper(final)), fn);
      return FromNamed(n, fn, mods | kModShift, used);
    }
    default: break;
  }
  // CSI 1 ; mods X, or plain CSI X.
  Named n = LetterKey(final, fn);
  return FromNamed(n, fn, mods, used);
}

// ESC O x: application cursor and keypad keys, F1..F4.
DecodeResult DecodeSs3(std::string_view bytes, size_t at, bool timedOut, int extraMods) {
  size_t i = at;
  int modParam = 0;
  // Old xterm: ESC O 5 A.
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - at < 3) {
    modParam = modParam * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) return timedOut ? Reject(bytes.size()) : More();
  const uint8_t f = static_cast<uint8_t>(bytes[i]);
  const size_t used = i + 1;
  int mods = extraMods | ModsFromParam(modParam);
  int fn = 0;
  Named n = LetterKey(f, fn);
  if (n != Named::None) return FromNamed(n, fn, mods, used);
  if (f >= 'a' && f <= 'd') {
    // rxvt CTRL-arrows.
    n = LetterKey(AsciiUpper(f), fn);
    return FromNamed(n, fn, mods | kModCtrl, used);
  }
  // Application keypad.
  if (f == 'M') return Done(Key{13, 0, ShiftBits(mods)}, used);
  static constexpr std::string_view kPad = "pqrstuvwxyjkmno";
  static constexpr std::string_view kPadChars = "0123456789*+-./";
  size_t p = kPad.find(static_cast<char>(f));
  if (p != std::string_view::npos) return Done(Key{static_cast<uint8_t>(kPadChars[p]), 0, 0}, used);
  return Reject(used);
}

}  // namespace

DecodeResult DecodeKey(std::string_view bytes, bool utf8, bool timedOut) {
  if (bytes.empty()) return More();
  const uint8_t b0 = static_cast<uint8_t>(bytes[0]);
  if (b0 != kEsc) return DecodeChar(bytes, 0, utf8, timedOut, 0);
  if (bytes.size() == 1) return timedOut ? Done(Key{27, 0, 0}, 1) : More();
  const uint8_t b1 = static_cast<uint8_t>(bytes[1]);
  if (b1 == '[') return DecodeCsi(bytes, 2, timedOut, 0);
  if (b1 == 'O') {
    if (bytes.size() == 2 && timedOut)
      return Done(Key{0, static_cast<uint8_t>(AltScanCode('O')), kShiftAlt}, 2);
    return DecodeSs3(bytes, 2, timedOut, 0);
  }
  if (b1 == kEsc) {
    // rxvt sends ALT + a key as ESC before the key's own sequence.
    if (bytes.size() == 2) return timedOut ? Done(Key{27, 0, 0}, 1) : More();
    const uint8_t b2 = static_cast<uint8_t>(bytes[2]);
    if (b2 == '[') return DecodeCsi(bytes, 3, timedOut, kModAlt);
    if (b2 == 'O') return DecodeSs3(bytes, 3, timedOut, kModAlt);
    return Done(Key{27, 0, 0}, 1);
  }
  // ESC + a character: the ALT key held down (meta sends escape).
  return DecodeChar(bytes, 1, utf8, timedOut, kModAlt);
}

bool KeyOfHotkeyName(std::string_view name, Key& out) {
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"ESC", CharKey(kKeyEsc)},
      {"ENTER", CharKey(kKeyEnter)},
      {"TAB", CharKey(kKeyTab)},
      {"SPACE", CharKey(' ')},
      {"DEL", ScanKey(kScanDel)},
      {"INS", ScanKey(kScanIns)},
      {"LEFT", ScanKey(kScanLeft)},
      {"RIGHT", ScanKey(kScanRight)},
      {"UP", ScanKey(kScanUp)},
      {"DOWN", ScanKey(kScanDown)},
      {"HOME", ScanKey(kScanHome)},
      {"END", ScanKey(kScanEnd)},
      {"PAGEUP", ScanKey(kScanPgUp)},
      {"PGUP", ScanKey(kScanPgUp)},
      {"PAGEDN", ScanKey(kScanPgDn)},
      {"PGDN", ScanKey(kScanPgDn)},
      {"CTRL-HOME", ScanKey(kScanCtrlHome)},
      {"CTRL-END", ScanKey(kScanCtrlEnd)},
      {"CTRL-PGUP", ScanKey(kScanCtrlPgUp)},
      {"CTRL-PGDN", ScanKey(kScanCtrlPgDn)},
  };
  const std::string upper = AsciiUpperCopy(name);
  for (const Named& n : kNames)
    if (upper == n.name) {
      out = n.key;
      return true;
    }
  std::string_view rest = upper;
  auto fkey = [&](std::string_view f, int base) {
    if (f.size() < 2 || f.size() > 3 || f[0] != 'F') return false;
    int n = 0;
    for (char c : f.substr(1)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 10) return false;
    out = ScanKey(static_cast<uint8_t>(base + n - 1));
    return true;
  };
  if (rest.starts_with("CTRL-")) {
    rest.remove_prefix(5);
    if (fkey(rest, kScanCtrlF1)) return true;
    if (rest.size() != 1 || rest[0] < '@' || rest[0] > '_') return false;
    out = CharKey(static_cast<uint8_t>(CtrlKey(rest[0])));
    return true;
  }
  if (rest.starts_with("ALT-")) {
    rest.remove_prefix(4);
    if (fkey(rest, kScanAltF1)) return true;
    const int scan = rest.size() == 1 ? AltScanCode(static_cast<uint8_t>(rest[0])) : 0;
    if (scan == 0) return false;
    out = ScanKey(static_cast<uint8_t>(scan));
    return true;
  }
  if (fkey(rest, kScanF1)) return true;
  if (name.size() == 1 && static_cast<uint8_t>(name[0]) > ' ' && static_cast<uint8_t>(name[0]) < 0x7F) {
    out = CharKey(AsciiUpper(static_cast<uint8_t>(name[0])));
    return true;
  }
  return false;
}

}  // namespace plat
