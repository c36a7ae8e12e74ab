// Terminal input to PC keys: BIOS scan codes and a pure decoder of the byte
// sequences that terminals send (xterm, VT220, rxvt, the Linux console).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ascii.h"
#include "platform/console.h"

namespace plat {

// BIOS scan codes of the extended keys.
constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanF1 = 59;  // F1..F10 = 59..68
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;
constexpr uint8_t kScanShiftF1 = 84;  // ..93
constexpr uint8_t kScanCtrlF1 = 94;   // ..103
constexpr uint8_t kScanAltF1 = 104;   // ..113
constexpr uint8_t kScanCtrlLeft = 115;
constexpr uint8_t kScanCtrlRight = 116;
constexpr uint8_t kScanCtrlEnd = 117;
constexpr uint8_t kScanCtrlPgDn = 118;
constexpr uint8_t kScanCtrlHome = 119;
constexpr uint8_t kScanAlt1 = 120;  // ALT-1..ALT-9, ALT-0 = 120..129
constexpr uint8_t kScanCtrlPgUp = 132;
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanF12 = 134;
constexpr uint8_t kScanCtrlUp = 141;
constexpr uint8_t kScanCtrlDown = 145;
constexpr uint8_t kScanCtrlIns = 146;
constexpr uint8_t kScanCtrlDel = 147;
constexpr uint8_t kScanAltHome = 151;  // ALT + cursor block = scan + 80
constexpr uint8_t kScanAltUp = 152;
constexpr uint8_t kScanAltPgUp = 153;
constexpr uint8_t kScanAltLeft = 155;
constexpr uint8_t kScanAltRight = 157;
constexpr uint8_t kScanAltEnd = 159;
constexpr uint8_t kScanAltDown = 160;
constexpr uint8_t kScanAltPgDn = 161;
constexpr uint8_t kScanAltIns = 162;
constexpr uint8_t kScanAltDel = 163;

// Scan code of ALT + a letter or digit (either case); 0 when there is none.
// Usable in case labels: case plat::AltScanCode('X'):
constexpr int AltScanCode(uint8_t ch) {
  // Scan codes of the letter keys, by the letter.
  constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  ch = AsciiUpper(ch);
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  if (ch >= '1' && ch <= '9') return kScanAlt1 + (ch - '1');
  if (ch == '0') return kScanAlt1 + 9;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}

// The characters of the named keys that are characters.
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;         // also CTRL-I
constexpr uint8_t kKeyCtrlEnter = 10;  // line feed; also CTRL-J
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;

// Whole keys for tables: a character key, or an extended key by its scan code.
constexpr Key CharKey(uint8_t ch) { return Key{ch, 0, 0}; }
constexpr Key ScanKey(uint8_t scan) { return Key{0, scan, 0}; }
// A mouse key on the cell col, row.
constexpr Key MouseKey(MouseAction a, int col, int row) {
  return Key{0, kScanMouse, 0, a, static_cast<uint16_t>(col), static_cast<uint16_t>(row)};
}

// The key a hotkey of a status bar names ("F1", "?", "ESC", "CTRL-S",
// "ALT-X", "Space", "PageDn", ...); false for a name that is no key.
bool KeyOfHotkeyName(std::string_view name, Key& out);

// Named keys for tables and case labels. A control key is a character
// (CTRL-A = 1 .. CTRL-Z = 26); the function keys are scan codes.
constexpr int CtrlKey(char letter) {
  return (letter >= 'a' && letter <= 'z') ? letter - 'a' + 1 : (letter & 0x1F);
}
// F1..F12.
constexpr int FKey(int n) { return n <= 10 ? kScanF1 + n - 1 : (n == 11 ? kScanF11 : kScanF12); }
// SHIFT-, CTRL- and ALT-F1..F10.
constexpr int ShiftFKey(int n) { return kScanShiftF1 + n - 1; }
constexpr int CtrlFKey(int n) { return kScanCtrlF1 + n - 1; }
constexpr int AltFKey(int n) { return kScanAltF1 + n - 1; }

enum class DecodeStatus { Key, NeedMore, Rejected };

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NeedMore;
  Key key;          // valid for Key
  size_t used = 0;  // bytes taken (Key) or to drop (Rejected)
};

// Decodes the first key at the start of the bytes. Never waits or reads
// anything: with an incomplete sequence it answers NeedMore, and the caller
// calls again with more bytes, or, when none came in time (about 25 ms), with
// timedOut set: a lone ESC is then the ESC key. utf8: typed characters arrive
// as UTF-8 and are converted to code page 437 (Rejected when they have no
// form there); otherwise bytes are code page 437 already.
DecodeResult DecodeKey(std::string_view bytes, bool utf8, bool timedOut = false);

}  // namespace plat
