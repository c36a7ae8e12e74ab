#include "duv/ui/output.h"

#include <algorithm>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

plat::Screen& Scr() { return plat::Con().screen; }

// Value of one colour-code character: digits 0-9, everything else c - 55 so
// that "A"-"F" give 10-15 (lower case gives other values, as on the PC).
int CodeValue(char c) {
  const int v = static_cast<unsigned char>(c);
  return (v >= '0' && v <= '9') ? v - 48 : v - 55;
}

}  // namespace

// "@X1EHi" sets attribute 16 * 1 + 14 = 0x1E and puts "H" and "i". VisibleLength walks the text by
// the same rules, so a change to the code syntax must be made in both.
void WriteColor(std::string_view text) {
  plat::Screen& s = Scr();
  const size_t len = text.size();
  size_t i = 0;
  while (i < len) {
    char c = text[i];
    if (c == '@') {
      ++i;
      if (i >= len) break;
      if (text[i] == 'X') {
        if (i + 2 >= len) break;  // a cut code sets nothing
        // The mask keeps odd digits within a byte: "0a" gives 0 + (97 - 55) = 42, which is
        // attribute 0x2A.
        s.attr = static_cast<uint8_t>((16 * CodeValue(text[i + 1]) + CodeValue(text[i + 2])) & 0xFF);
        i += 3;
        continue;
      }
      // This is how a literal at sign is written: "@@" puts a single "@".
      c = text[i];  // "@" dropped, the next character written
    }
    s.Put(static_cast<uint8_t>(c));
    ++i;
  }
}

void WriteColorLn(std::string_view text) {
  // Outside full-screen mode the screen model hands the finished line to the
  // terminal when the line end is written.
  WriteColor(text);
  Scr().Put('\r');
  Scr().Put('\n');
}

void WritePlainLn(std::string_view text) {
  plat::Screen& screen = plat::Con().screen;
  screen.Write(text);
  screen.Put('\r');
  screen.Put('\n');
}

void WriteStatusBar(std::string_view text) {
  plat::Screen& s = Scr();
  bool high = false;
  s.attr = g_settings.StatusNormalColor;
  int hotkeyCol = 0, hotkeyRow = 0;
  std::string hotkey;
  for (char c : text) {
    if (c == '^') {
      high = !high;
      s.attr = high ? g_settings.StatusHighColor : g_settings.StatusNormalColor;
      plat::Key key;
      if (high) {
        hotkeyCol = s.x;
        hotkeyRow = s.y;
        hotkey.clear();
      } else if (s.y == hotkeyRow && plat::KeyOfHotkeyName(hotkey, key)) {
        // A click on the hotkey acts as the key.
        plat::AddClickZone(hotkeyCol, hotkeyRow, static_cast<int>(hotkey.size()), key);
      }
      continue;
    }
    if (high) hotkey.push_back(c);
    s.Put(static_cast<uint8_t>(c));
  }
}

void ClearMessageLine() {
  plat::Screen& s = Scr();
  s.GotoXY(1, plat::Rows());
  s.attr = 0x07;
  s.ClearToEol();
}

void SetTextAttr(uint8_t attr) { Scr().attr = attr; }
uint8_t TextAttr() { return Scr().attr; }
void GotoXY(int col, int row) { Scr().GotoXY(col, row); }

void WriteAt(int col, int row, std::string_view text) {
  GotoXY(col, row);
  WriteColor(text);
}

std::string Uncoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '@') out += '@';
    out += c;
  }
  return out;
}

size_t VisibleLength(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@') {
      ++i;
      if (i >= text.size()) break;
      if (text[i] == 'X') {
        // Two steps here and one from the loop pass "X" and both digits, so "@X0FAb" counts 2.
        i += 2;
        continue;
      }
    }
    ++n;
  }
  return n;
}

int ReadKeyInSet(std::string_view set, const std::function<void()>& resized) {
  for (;;) {
    // An extended key is no character: Del must not answer "S", nor SHIFT-F6
    // "Y" to an overwrite question.
    const plat::Key k = plat::ReadKey();
    if (resized && k == plat::ScanKey(plat::kScanResize)) resized();
    if (!k.IsExtended() && set.find(static_cast<char>(k.ch)) != std::string_view::npos) return k.ch;
  }
}

void WaitForEnter(const std::function<void()>& resized) {
  std::string text = "@X07Hit @X7F";
  text += kChHalfLeft;
  text += "@X70ENTER@X78";
  text += kChHalfRight;
  text += "@X07 to continue";
  WriteColor(text);
  ReadKeyInSet("\r", resized);
}

void Beep(BeepKind kind) {
  switch (kind) {
    case BeepKind::Normal:
      if (g_settings.BeepNormal) plat::SoundTone(440, 200);
      break;
    case BeepKind::Question:
      if (g_settings.BeepQuestion) {
        plat::SoundTone(358, 150);
        plat::SoundTone(536, 150);
      }
      break;
    case BeepKind::Error:
      if (g_settings.BeepError) {
        plat::SoundTone(956, 500);
        plat::SoundTone(942, 500);
      }
      break;
    case BeepKind::None: break;
  }
}

void SetCursorShape(uint16_t shape) { plat::SetCursor(shape); }
uint16_t GetCursorShape() { return plat::GetCursor(); }

namespace {

// The blank before the text takes the inner colour, the one after it whatever colour the text
// ended in. Four codes, four dashes and two blanks add 22 bytes, within the 24 reserved.
std::string Frame(std::string_view outer, std::string_view inner, std::string_view text) {
  std::string s;
  s.reserve(text.size() + 24);
  s.append(outer).push_back(kChLine);
  s.append(inner).push_back(kChLine);
  s += ' ';
  s.append(text);
  s += ' ';
  // The inner code is repeated because the text may have changed the colour.
  s.append(inner).push_back(kChLine);
  s.append(outer).push_back(kChLine);
  return s;
}

// One half block in the first colour, then text in the second, padded to width columns.
std::string HalfBlockLine(std::string_view edgeCode, std::string_view textCode, std::string_view text,
                          int width) {
  std::string s(edgeCode);
  s += kChHalfLeft;
  s.append(textCode);
  s.append(text);
  // The 1 is the half block. Codes take no columns, so "Sorting" at width 80 shows 8 and gets 72
  // blanks, coloured or not. Longer text is not cut. The width test comes before the cast, as a
  // negative width would turn into a huge size.
  const size_t shown = 1 + VisibleLength(text);
  if (width > 0 && shown < static_cast<size_t>(width)) s.append(static_cast<size_t>(width) - shown, ' ');
  return s;
}

}  // namespace

std::string ErrorFrame(std::string_view text) { return Frame("@X04", "@X0C", text); }
std::string NoticeFrame(std::string_view text) { return Frame("@X05", "@X0D", text); }

void ShowErrorLine(std::string_view text, BeepKind beep, std::string_view tail) {
  ClearMessageLine();
  Beep(beep);
  WriteColor(ErrorFrame(text));
  WriteColor(tail);
}

// Takes seven columns and leaves attribute 05h set. Each letter is followed by a return to 0Dh, so
// only the letter differs in colour.
std::string YesNoWidget(bool defaultYes) {
  std::string s = "@X05";
  s += kChLine;
  s += "@X0D";
  s += kChLine;
  s += defaultYes ? "@X0FY@X0D" : "@X07Y@X0D";
  s += kChDot;
  s += defaultYes ? "@X07N@X0D" : "@X0FN@X0D";
  s += kChLine;
  s += "@X05";
  s += kChLine;
  return s;
}

YesNo ReadYesNo(bool defaultYes) {
  SetCursorShape(kCursorUnderline);
  const int k = ReadKeyInSet("\r\x1bYyNn");
  SetCursorShape(kCursorOff);
  if (k == 'Y' || k == 'y') return YesNo::Yes;
  if (k == plat::kKeyEnter) return defaultYes ? YesNo::Yes : YesNo::No;
  if (k == plat::kKeyEsc) return YesNo::Esc;
  return YesNo::No;
}

bool AskYesNo(std::string_view question, bool defaultYes) {
  ClearMessageLine();
  Beep(BeepKind::Question);
  WriteColor(question);
  WriteColor("@X0F? ");
  WriteColor(YesNoWidget(defaultYes));
  return ReadYesNo(defaultYes) == YesNo::Yes;
}

std::string KeyCap(std::string_view name, std::string_view desc) {
  std::string s = "@X7F";
  s += kChHalfLeft;
  s += "@X70";
  s.append(name);
  s += "@X78";
  s += kChHalfRight;
  s += "@X03";
  s.append(desc);
  return s;
}

std::string TitleLine(std::string_view title, int width) {
  return HalfBlockLine("@X0B", "@X30", title, width);
}

std::string BusyLine(std::string_view text) { return HalfBlockLine("@X0C", "@X4F", text, plat::kCols); }

// A busy line announces work that follows at once: it reaches the terminal first.
void ShowBusyLine(std::string_view text) {
  WriteAt(1, 1, BusyLine(text));
  plat::Flush();
}

void ShowBusyNotice(std::string_view text, int pauseMs) {
  ShowBusyLine(text);
  plat::Delay(pauseMs);  // shows the screen first
}

std::string PathTail(std::string_view path, size_t max) {
  if (path.size() <= max) return std::string(path);
  if (max <= 3) return std::string(path.substr(path.size() - max));
  return "..." + std::string(path.substr(path.size() - (max - 3)));
}

namespace {

// What WaitForEnter writes: "Hit ", the ENTER key cap, " to continue".
constexpr size_t kWaitForEnterWidth = 23;
// The frame of an error: two dashes and a blank on each side.
constexpr size_t kFrameWidth = 6;
// The last column stays free: a character written there scrolls the screen.
constexpr size_t kMessageWidth = plat::kCols - 1;

// A colour-coded text as pieces that each start with their code ("" for the
// first piece when the text starts without one).
struct Piece {
  std::string code, text;
};
std::vector<Piece> Pieces(std::string_view text) {
  std::vector<Piece> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 3 < text.size() && text[i + 1] == 'X') {
      out.push_back({std::string(text.substr(i, 4)), ""});
      i += 3;
      continue;
    }
    out.back().text += text[i];
  }
  return out;
}

// The first max visible characters of a colour-coded text, its codes kept.
std::string CutVisible(std::string_view text, size_t max) {
  std::string out;
  size_t shown = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 3 < text.size() && text[i + 1] == 'X') {
      out.append(text.substr(i, 4));
      i += 3;
      continue;
    }
    if (shown == max) break;
    out += text[i];
    if (text[i] == '@' && i + 1 < text.size()) out += text[++i];  // "@c" shows c
    ++shown;
  }
  return out;
}

}  // namespace

std::string FitMessage(std::string_view text, size_t room) {
  size_t shown = VisibleLength(text);
  if (shown <= room) return std::string(text);
  // Values (names and paths, in light cyan) give way first, at their start,
  // where a path is least telling; the longest first, never below 4.
  std::vector<Piece> pieces = Pieces(text);
  for (;;) {
    Piece* longest = nullptr;
    for (Piece& p : pieces)
      if (p.code == "@X0B" && p.text.size() > 4 && (!longest || p.text.size() > longest->text.size()))
        longest = &p;
    if (!longest || shown <= room) break;
    const size_t cut = std::min(shown - room, longest->text.size() - 4);
    const size_t before = VisibleLength(longest->text);
    longest->text = PathTail(longest->text, longest->text.size() - cut);
    shown = shown - before + VisibleLength(longest->text);
  }
  std::string out;
  for (const Piece& p : pieces) out += p.code + p.text;
  return shown <= room ? out : CutVisible(out, room);
}

void ShowErrorAndWait(std::string_view text, BeepKind beep, std::string_view tail) {
  const size_t used = kFrameWidth + VisibleLength(tail) + kWaitForEnterWidth;
  ShowErrorLine(FitMessage(text, used < kMessageWidth ? kMessageWidth - used : 0), beep, tail);
  WaitForEnter();
}

std::string IoErrorText(std::string_view what, const plat::IoError& e, std::string_view file) {
  // The reason comes whole; the name of the file gives way when the line is
  // too long (FitMessage).
  return "@X0F" + std::string(what.substr(0, 1)) + "@X07" + std::string(what.substr(1)) + " @X0B" +
         std::string(file.empty() ? std::string_view(e.file) : file) + "@X07: " + e.reason + "@X0F!";
}
