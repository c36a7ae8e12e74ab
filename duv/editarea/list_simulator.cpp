// P: the area's file list as the board shows it to a caller, in the board's
// own list colours, from the current entry to the end, page by page.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/config/config.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/lists/lists.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace {

constexpr int kLetters = 24;  // selection letters A to X

// Indexes into ProListColors.
enum : size_t { kLetter, kName, kSize, kDate, kCounter, kDesc, kText, kMissing, kCountersHidden };

// The console of the simulated list: writes at the cursor and scrolls as the
// console does, but every character of a line is stored as its glyph, so
// nothing in a description (ESC, CR, LF, BS, BEL) moves the cursor, sounds or
// reaches the terminal as a control sequence.
class ListConsole {
 public:
  explicit ListConsole(plat::Screen& screen) : scr_(screen) {}

  void Put(std::string_view text, uint8_t attr) {
    for (char c : text) {
      scr_.At(scr_.x, scr_.y) = plat::Cell{static_cast<uint8_t>(c), attr};
      ++column_;
      if (++scr_.x > plat::kCols) {
        scr_.x = 1;
        NextRow();
      }
    }
  }
  // Ends the line; the number of screen rows it took (a line that filled
  // column 80 exactly has moved on already and takes no extra row).
  int EndLine() {
    const int rows = column_ == 0 ? 1 : (column_ + plat::kCols - 1) / plat::kCols;
    if (column_ == 0 || column_ % plat::kCols != 0) {
      scr_.x = 1;
      NextRow();
    }
    column_ = 0;
    return rows;
  }

 private:
  void NextRow() {
    if (++scr_.y > plat::Rows()) {
      scr_.ScrollUp();
      scr_.y = plat::Rows();
    }
  }
  plat::Screen& scr_;
  int column_ = 0;
};

void DrawTitle() {
  SetTextAttr(0x07);
  plat::Con().screen.ClearScreen();
  WriteAt(1, plat::Rows(), "@X70" + PadRight(" DUV ProBoard File list simulator", ' ', 78));
  SetTextAttr(0x07);
  GotoXY(1, 1);
}

// The two lines before and after the question and the end notice.
std::string Framed(std::string_view text) {
  return std::string("@X05\xC4@X0D\xC4 ") + std::string(text) + "@X0D\xC4@X05\xC4";
}

class ListSimulator {
 public:
  explicit ListSimulator(EditAreaState& s) : s_(s), out_(plat::Con().screen) {}

  void Run() {
    DrawTitle();
    SetCursorShape(kCursorUnderline);
    for (int i = s_.cursor.current; i < s_.Count() && !stopped_; ++i) ShowEntry(s_.list[i]);
    SetCursorShape(kCursorOff);
    WriteAt(1, plat::Rows() - 1, Framed("@X0FE@X07nd of list ") + "   ");
    WaitForEnter([this] { FollowResize(); });
  }

 private:
  static uint8_t Color(size_t which) { return ProListColors[which]; }
  static bool CountersShown() { return ProListColors[kCountersHidden] == 0; }

  // Ends the output line and counts the rows it took; false once stopped.
  bool EndLine() {
    const int rows = out_.EndLine();
    for (int r = 0; r < rows && !stopped_; ++r) MorePrompt();
    return !stopped_;
  }

  void MorePrompt() {
    // The question comes with the 23rd line on the 80 x 25 screen: every row
    // but the question's and the title's.
    if (pageLines_ < plat::Rows() - 3) {
      ++pageLines_;
      return;
    }
    WriteAt(1, plat::Rows() - 1, Framed("@X0FM@X07ore @X03(@X0BY@X03/@X0Bn@X03) @X0F? "));
    const int key = ReadKeyInSet("\r\x1bYyNn", [this] { FollowResize(); });
    pageLines_ = 0;
    if (key == plat::kKeyEnter || key == 'Y' || key == 'y') {
      DrawTitle();
    } else {
      stopped_ = true;
    }
  }

  // A resize at a question: the question and the title go to the new bottom
  // rows, the lines shown stay above them (on a shorter screen the top ones
  // scroll away as far as the last one needs).
  void FollowResize() {
    plat::Screen& scr = plat::Con().screen;
    const int rows = plat::Rows();
    if (rows == rows_) return;
    std::array<plat::Cell, 2 * plat::kCols> bottom;
    for (int col = 1; col <= plat::kCols; ++col) {
      bottom[col - 1] = scr.At(col, rows_ - 1);
      bottom[plat::kCols + col - 1] = scr.At(col, rows_);
    }
    int lastUsed = 0;
    for (int row = 1; row <= rows_ - 2; ++row)
      for (int col = 1; col <= plat::kCols; ++col)
        if (scr.At(col, row).ch != ' ') lastUsed = row;
    const int shift = std::max(lastUsed - (rows - 2), 0);
    for (int row = 1; row <= rows - 2; ++row)
      for (int col = 1; col <= plat::kCols; ++col)
        scr.At(col, row) = row + shift <= rows_ - 2 ? scr.At(col, row + shift) : plat::Cell{};
    for (int col = 1; col <= plat::kCols; ++col) {
      scr.At(col, rows - 1) = bottom[col - 1];
      scr.At(col, rows) = bottom[plat::kCols + col - 1];
    }
    scr.y = rows - 1;
    rows_ = rows;
  }

  std::string DateText(const FileEntry& e) const {
    const std::string d = TwoDigits(e.day), m = TwoDigits(e.month), y = TwoDigits(e.year % 100);
    switch (g_settings.DateFormat) {
      case 0: return d + "/" + m + "/" + y;
      case 1: return m + "/" + d + "/" + y;
      case 2: return y + "/" + m + "/" + d;
      default: return "";
    }
  }

  void ShowEntry(FileEntry& e) {
    if (e.NeedsStatusCheck()) CheckFileStatus(e, s_.area, s_.layout);
    if (e.IsText()) {
      for (const std::string& line : e.lines) {
        out_.Put(" " + line, Color(kText));
        if (!EndLine()) return;
      }
      return;
    }
    const std::string name = PadRight(e.FileName(), ' ', 13);
    if (e.IsMissing()) {
      out_.Put("  " + name, Color(kName));
      out_.Put(" MISSING      ", Color(kMissing));
    } else {
      out_.Put(std::string(1, static_cast<char>('A' + letter_)), Color(kLetter));
      letter_ = (letter_ + 1) % kLetters;
      out_.Put(" " + name, Color(kName));
      out_.Put(DateText(e), Color(kDate));
      out_.Put(Concat({" ", FormatSize(e.size), " "}), Color(kSize));
    }
    if (CountersShown()) out_.Put(Concat({"[", TwoDigits(e.downloadCounter % 100), "] "}), Color(kCounter));
    if (e.lines.empty()) {
      EndLine();
      return;
    }
    const std::string indent(CountersShown() ? 34 : 29, ' ');
    bool first = true;
    for (const std::string& line : e.lines) {
      for (std::string_view piece : WrapListDescription(line)) {
        if (!first) out_.Put(indent, Color(kDesc));
        out_.Put(piece, Color(kDesc));
        first = false;
        if (!EndLine()) return;
      }
    }
  }

  EditAreaState& s_;
  ListConsole out_;
  int letter_ = 0;
  int pageLines_ = 0;
  int rows_ = plat::Rows();  // the height the screen was drawn for
  bool stopped_ = false;
};

}  // namespace

void SimulateProBoardList(EditAreaState& s) {
  if (s.Count() == 0) return;
  ListSimulator(s).Run();
}
