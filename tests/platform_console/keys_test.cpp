/*
 * Feeds terminal byte sequences to DecodeKey and checks what comes back: a key with its modifiers
 * and the bytes it used, a request for more bytes, or a rejection with the number of bytes to
 * drop. The main table covers the keyboard; separate tests take partial input, rejected input,
 * mouse reports and single-byte terminals. The last tests check AltScanCode and the names that
 * KeyOfHotkeyName turns into keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/keys.h"

namespace {

using plat::DecodeKey;
using plat::DecodeStatus;
using plat::Key;

// Short names keep the shift column of the tables narrow.
constexpr uint8_t S = plat::kShiftLeft, C = plat::kShiftCtrl, A = plat::kShiftAlt;

// In each row of the table either ch or scan is set and the other is 0: characters carry ch, while
// cursor, function and ALT keys carry a scan code.
struct KeyCase {
  const char* what;
  std::string bytes;
  uint8_t ch, scan, shift;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description instead of a
// dump of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class DecodeTable : public ::testing::TestWithParam<KeyCase> {};

// The status is asserted first because the key fields mean nothing without it. The used count must
// equal the whole sequence, or the leftover bytes would be decoded as further keys.
TEST_P(DecodeTable, GivesTheBiosKeyAndUsesEveryByte) {
  const KeyCase& c = GetParam();
  plat::DecodeResult r = DecodeKey(c.bytes, /*utf8=*/true);
  ASSERT_EQ(r.status, DecodeStatus::Key) << c.what;
  EXPECT_EQ(r.key.ch, c.ch) << c.what;
  EXPECT_EQ(r.key.scan, c.scan) << c.what;
  EXPECT_EQ(r.key.shift, c.shift) << c.what;
  EXPECT_EQ(r.used, c.bytes.size()) << c.what;
}

// The modifier parameter is 1 plus a bit set: 2 is shift, 3 alt, 5 ctrl. Function keys move to
// another scan range with each modifier: F1 is 59 plain, 84 with shift and 94 with ctrl, so
// shift-F3 is 86, ctrl-F10 is 103, and alt-F2 is 105. Shifted cursor keys keep their plain scan
// code and differ only in the shift field, while ctrl and alt forms have codes of their own. Ctrl
// with a letter gives the control character: s is 115, and 115 - 96 = 19.
const KeyCase kKeys[] = {
    // Characters and control characters.
    {"letter", "a", 'a', 0, 0},
    {"enter", "\r", 13, 0, 0},
    {"ctrl-j is ctrl-enter", "\n", 10, 0, 0},
    {"backspace DEL", "\x7f", 8, 0, 0},
    {"ctrl-h", "\b", 8, 0, 0},
    {"ctrl-c stays a character", "\x03", 3, 0, 0},
    {"ctrl-s", "\x13", 19, 0, 0},
    {"ctrl-v", "\x16", 22, 0, 0},
    {"tab", "\t", 9, 0, 0},
    {"utf-8 box corner", "\xe2\x94\x8c", 218, 0, 0},
    {"utf-8 e acute", "\xc3\xa9", 130, 0, 0},
    // Cursor block, legacy forms.
    {"up csi", "\x1b[A", 0, plat::kScanUp, 0},
    {"down ss3", "\x1bOB", 0, plat::kScanDown, 0},
    {"right", "\x1b[C", 0, plat::kScanRight, 0},
    {"left ss3", "\x1bOD", 0, plat::kScanLeft, 0},
    {"home xterm", "\x1b[H", 0, plat::kScanHome, 0},
    {"home ss3", "\x1bOH", 0, plat::kScanHome, 0},
    {"end xterm", "\x1b[F", 0, plat::kScanEnd, 0},
    {"home vt220", "\x1b[1~", 0, plat::kScanHome, 0},
    {"end vt220", "\x1b[4~", 0, plat::kScanEnd, 0},
    {"home rxvt", "\x1b[7~", 0, plat::kScanHome, 0},
    {"end rxvt", "\x1b[8~", 0, plat::kScanEnd, 0},
    {"ins", "\x1b[2~", 0, plat::kScanIns, 0},
    {"del", "\x1b[3~", 0, plat::kScanDel, 0},
    {"pgup", "\x1b[5~", 0, plat::kScanPgUp, 0},
    {"pgdn", "\x1b[6~", 0, plat::kScanPgDn, 0},
    // Function keys.
    {"f1 ss3", "\x1bOP", 0, 59, 0},
    {"f4 ss3", "\x1bOS", 0, 62, 0},
    {"f1 vt220", "\x1b[11~", 0, 59, 0},
    {"f1 linux", "\x1b[[A", 0, 59, 0},
    {"f5 linux", "\x1b[[E", 0, 63, 0},
    {"f5", "\x1b[15~", 0, 63, 0},
    {"f6", "\x1b[17~", 0, 64, 0},
    {"f10", "\x1b[21~", 0, 68, 0},
    {"f11", "\x1b[23~", 0, plat::kScanF11, 0},
    {"shift-f3 rxvt F13", "\x1b[25~", 0, 86, S},
    // xterm modifier parameters.
    {"shift-up", "\x1b[1;2A", 0, plat::kScanUp, S},
    {"shift-end", "\x1b[1;2F", 0, plat::kScanEnd, S},
    {"shift-del", "\x1b[3;2~", 0, plat::kScanDel, S},
    {"ctrl-home", "\x1b[1;5H", 0, plat::kScanCtrlHome, C},
    {"ctrl-end", "\x1b[1;5F", 0, plat::kScanCtrlEnd, C},
    {"ctrl-pgup", "\x1b[5;5~", 0, plat::kScanCtrlPgUp, C},
    {"ctrl-pgdn", "\x1b[6;5~", 0, plat::kScanCtrlPgDn, C},
    {"ctrl-left", "\x1b[1;5D", 0, plat::kScanCtrlLeft, C},
    {"alt-up", "\x1b[1;3A", 0, plat::kScanAltUp, A},
    {"ctrl-f1", "\x1b[1;5P", 0, 94, C},
    {"ctrl-f3 tilde", "\x1b[13;5~", 0, 96, C},
    {"ctrl-f10", "\x1b[21;5~", 0, 103, C},
    {"shift-f1", "\x1b[1;2P", 0, 84, S},
    {"alt-f2", "\x1b[1;3Q", 0, 105, A},
    {"old xterm ctrl-f1", "\x1bO5P", 0, 94, C},
    {"shift-tab", "\x1b[Z", 0, plat::kScanShiftTab, S},
    // rxvt modifier finals.
    {"rxvt shift-up", "\x1b[a", 0, plat::kScanUp, S},
    {"rxvt ctrl-left", "\x1bOd", 0, plat::kScanCtrlLeft, C},
    {"rxvt ctrl-home", "\x1b[7^", 0, plat::kScanCtrlHome, C},
    {"rxvt shift-pgdn", "\x1b[6$", 0, plat::kScanPgDn, S},
    {"rxvt ctrl-f1", "\x1b[11^", 0, 94, C},
    {"rxvt alt-up", "\x1b\x1b[A", 0, plat::kScanAltUp, A},
    // ALT keys.
    {"alt-x", "\x1bx", 0, 45, A},
    {"alt-shift-s", "\x1bS", 0, 31, A},
    {"alt-j", "\x1bj", 0, 36, A},
    {"alt-1",
     "\x1b"
     "1",
     0, 120, A},
    // modifyOtherKeys and CSI u.
    {"mok ctrl-enter", "\x1b[27;5;13~", 10, 0, C},
    {"mok ctrl-a", "\x1b[27;5;97~", 1, 0, C},
    {"mok alt-w", "\x1b[27;3;119~", 0, 17, A},
    {"csi-u ctrl-enter", "\x1b[13;5u", 10, 0, C},
    {"csi-u ctrl-s", "\x1b[115;5u", 19, 0, C},
    {"csi-u alt-t", "\x1b[116;3u", 0, 20, A},
    {"csi-u shift-a", "\x1b[97;2u", 'A', 0, S},
    {"csi-u esc", "\x1b[27u", 27, 0, 0},
    {"csi-u with event type", "\x1b[97:65;5:1u", 1, 0, C},
    {"csi-u unicode", "\x1b[233u", 130, 0, 0},
};

// Each row becomes a test of its own, so one failing sequence does not stop the others.
INSTANTIATE_TEST_SUITE_P(Keys, DecodeTable, ::testing::ValuesIn(kKeys));

TEST(DecodeKey, IncompleteSequencesWaitAndLoneEscIsEscAtTimeout) {
  // Each of these is the start of a longer sequence. Two ESC bytes must wait as well, because ESC
  // ESC [ A is alt-up in the table above. The size is printed on failure since the bytes
  // themselves are unreadable.
  for (std::string partial : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x94", "\x1b\x1b"})
    EXPECT_EQ(DecodeKey(partial, true).status, DecodeStatus::NeedMore) << partial.size();
  // A lone ESC byte may be the key or the start of a sequence; only the caller's word that nothing
  // followed in time settles it.
  plat::DecodeResult esc = DecodeKey("\x1b", true, /*timedOut=*/true);
  ASSERT_EQ(esc.status, DecodeStatus::Key);
  EXPECT_EQ(esc.key.ch, 27);
  // Two ESC presses in a row: the first is the ESC key, the second waits.
  plat::DecodeResult first = DecodeKey("\x1b\x1b", true, true);
  ASSERT_EQ(first.status, DecodeStatus::Key);
  // Using both bytes here would swallow the second key press.
  EXPECT_EQ(first.used, 1u);
}

TEST(DecodeKey, RejectsWhatIsNoKeyAndSaysHowMuchToDrop) {
  struct Bad {
    std::string bytes;
    size_t used;
  };
  // The x at the end of each input belongs to the next key and must survive, so used is one less
  // than the length: ESC [ 9 9 ~ is 5 bytes. The last row gives its length because a string built
  // from the bare literal would end at the NUL.
  const Bad kBad[] = {
      {"\x1b[99~x", 5},         // unknown VT number
      {"\x1b[<0;10;5mx", 10},   // SGR mouse report of a release: no key, dropped whole
      {"\x1b[<32;10;5Mx", 11},  // motion with the button down
      {"\x1b[<2;10;5Mx", 10},   // right button
      {"\x1b[M#*%x", 6},        // X10 release
      {"\x1b[?1;2cx", 7},       // device attributes answer
      {"\xe2\x98\x83x", 3},     // snowman: no code-page-437 form
      {"\xe2\x98\xbax", 3},     // smiley would be control character 1
      {"\xffx", 1},             // not UTF-8
      {"\xc3x", 1},             // broken sequence: drop the lead byte only
      {std::string("\0x", 2), 1},
  };
  for (const Bad& b : kBad) {
    plat::DecodeResult r = DecodeKey(b.bytes, true);
    EXPECT_EQ(r.status, DecodeStatus::Rejected) << b.bytes;
    EXPECT_EQ(r.used, b.used) << b.bytes;
  }
}

// The mouse in SGR (1006) reports, and in the X10 form of terminals without
// them: a left click and the wheel are keys with the cell they happened on.
TEST(DecodeKey, MouseReportsAreKeysWithTheirCell) {
  using plat::MouseAction;
  struct Case {
    std::string bytes;
    MouseAction action;
    int col, row;
    uint8_t shift;
  };
  // In the SGR form 4 is added to the button code for shift and 16 for ctrl, and 64 and 65 are the
  // wheel. In the X10 rows the three bytes after M decode by subtracting 32: space, * and % (32,
  // 42, 37) are button 0, column 10, row 5; a, # and ' (97, 35, 39) are code 65, column 3, row 7.
  const Case kCases[] = {
      {"\x1b[<0;10;5M", MouseAction::Click, 10, 5, 0},  {"\x1b[<0;120;50M", MouseAction::Click, 120, 50, 0},
      {"\x1b[<64;3;7M", MouseAction::WheelUp, 3, 7, 0}, {"\x1b[<65;3;7M", MouseAction::WheelDown, 3, 7, 0},
      {"\x1b[<16;1;1M", MouseAction::Click, 1, 1, C},   {"\x1b[<4;80;25M", MouseAction::Click, 80, 25, S},
      {"\x1b[M *%", MouseAction::Click, 10, 5, 0},  // X10: 32 + code, column, row
      {"\x1b[Ma#'", MouseAction::WheelDown, 3, 7, 0},
  };
  for (const Case& c : kCases) {
    // The added x shows that the decoder stops at the end of the report; the X10 form has no final
    // byte to mark it.
    plat::DecodeResult r = DecodeKey(c.bytes + "x", true);
    ASSERT_EQ(r.status, DecodeStatus::Key) << c.bytes;
    EXPECT_TRUE(r.key.IsMouse()) << c.bytes;
    EXPECT_EQ(r.key.mouse, c.action) << c.bytes;
    EXPECT_EQ(r.key.col, c.col) << c.bytes;
    EXPECT_EQ(r.key.row, c.row) << c.bytes;
    EXPECT_EQ(r.key.shift, c.shift) << c.bytes;
    EXPECT_EQ(r.used, c.bytes.size()) << c.bytes;
    // Cut anywhere, the report waits for the rest instead of turning into keys.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(DecodeKey(c.bytes.substr(0, cut), true).status, DecodeStatus::NeedMore)
          << c.bytes << " " << cut;
  }
}

TEST(DecodeKey, Cp437TerminalBytesPassAsTheyAre) {
  // In UTF-8 0xC4 would be a lead byte and wait for more, and 0x80 would be a stray continuation
  // byte; with utf8 off each is a complete key.
  for (int b : {0x80, 0xB3, 0xC4, 0xFE, 0xFF}) {
    std::string s(1, static_cast<char>(b));
    plat::DecodeResult r = DecodeKey(s, /*utf8=*/false);
    ASSERT_EQ(r.status, DecodeStatus::Key);
    EXPECT_EQ(r.key.ch, b);
    EXPECT_EQ(r.used, 1u);
  }
  // The same bytes as UTF-8 input are broken sequences.
  EXPECT_EQ(DecodeKey("\xb3", true).status, DecodeStatus::Rejected);
}

// Codes follow the keyboard rows, not the alphabet, and case does not matter. The digits run from
// 120 for 1 to 128 for 9, with 0 last at 129; a result of 0 means that the character has no ALT
// key.
TEST(AltScanCode, LettersDigitsAndNothingElse) {
  EXPECT_EQ(plat::AltScanCode('q'), 16);
  EXPECT_EQ(plat::AltScanCode('M'), 50);
  EXPECT_EQ(plat::AltScanCode('0'), 129);
  EXPECT_EQ(plat::AltScanCode('!'), 0);
}

}  // namespace

namespace {

// The hotkey names the status bars write, as the keys they stand for.
TEST(KeyOfHotkeyName, StatusBarNamesAreTheirKeys) {
  struct Case {
    const char* name;
    plat::Key key;
  };
  using plat::CharKey;
  using plat::ScanKey;
  // A single letter is folded to upper case, so v and V name the same key. CTRL with a letter is
  // the letter minus 64: S is 83, which gives 19. F10 is nine codes after F1, and the ALT names
  // give the same scan codes as the decoder table.
  const Case kCases[] = {
      {"F1", ScanKey(plat::kScanF1)},
      {"F10", ScanKey(plat::kScanF1 + 9)},
      {"?", CharKey('?')},
      {"*", CharKey('*')},
      {"V", CharKey('V')},
      {"v", CharKey('V')},
      {"ESC", CharKey(27)},
      {"ENTER", CharKey(13)},
      {"Space", CharKey(' ')},
      {"Del", ScanKey(plat::kScanDel)},
      {"Ins", ScanKey(plat::kScanIns)},
      {"Left", ScanKey(plat::kScanLeft)},
      {"PageUp", ScanKey(plat::kScanPgUp)},
      {"PageDn", ScanKey(plat::kScanPgDn)},
      {"CTRL-S", CharKey(19)},
      {"CTRL-A", CharKey(1)},
      {"ALT-X", ScanKey(45)},
      {"ALT-W", ScanKey(17)},
      {"CTRL-Home", ScanKey(plat::kScanCtrlHome)},
      {"CTRL-End", ScanKey(plat::kScanCtrlEnd)},
  };
  for (const Case& c : kCases) {
    // A fresh key for each name, so that a result left from the previous row cannot pass for this
    // one.
    plat::Key k;
    ASSERT_TRUE(plat::KeyOfHotkeyName(c.name, k)) << c.name;
    EXPECT_TRUE(k == c.key) << c.name;
  }
  // Names outside the accepted set must fail rather than give some key: F11 is refused although
  // the decoder knows that key, and ALT-! has no scan code.
  for (const char* bad : {"", "Help", "F11", "F0", "CTRL-", "ALT-!", "CTRL-F11"}) {
    plat::Key k;
    EXPECT_FALSE(plat::KeyOfHotkeyName(bad, k)) << bad;
  }
}

}  // namespace
