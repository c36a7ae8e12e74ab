// The compile screen, the progress line, and their plain-line form for runs
// without a terminal (nightly events).
#include <array>

#include "common/textutil.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/dosfs.h"

namespace {

// Draws a compile's screen, or prints the same messages as plain lines when the console is not
// interactive, and runs the compile inside that frame. RunCompile shows the screen and label, lets
// the body fill its outputs, commits them together, and turns a plat::IoError into an error line
// and kListFailed. The drawing functions share one plat::Screen whose cursor and attribute persist
// between calls, so each sets the position it needs before writing. Screen text becomes visible
// with plat::Flush, which ends each drawing step.
constexpr uint8_t kFrameAttr = 0x08;
constexpr uint8_t kLogoAttr = 0x07;
constexpr char kBoxTopLeft = '\xDA';
constexpr char kBoxVertical = '\xB3';
constexpr char kBoxBottomRight = '\xD9';

// The block letters of the start-up logo, columns 2 to 16 of rows 2 to 5.
constexpr std::array<std::string_view, 4> kLogo = {
    "\xDB\xDB\xDB\xDC \xDB  \xDB \xDB   \xDB",
    "\xDB  \xDB \xDB  \xDB \xDB   \xDB",
    "\xDB  \xDB \xDB  \xDB \xDF\xDC \xDC\xDF",
    "\xDB\xDB\xDB\xDF \xDF\xDC\xDC\xDF  \xDF\xDB\xDF ",
};

// Leaves its attribute set and does not flush; ShowCompileScreen resets the attribute and flushes
// once after the last piece.
void PutAt(int col, int row, std::string_view text, uint8_t attr) {
  plat::Screen& s = plat::Con().screen;
  s.GotoXY(col, row);
  s.attr = attr;
  s.Write(text);
}

// Drops each "@X" together with the two characters after it, whatever they are: "@X71AllFiles
// @X79A" becomes "AllFiles A". A code cut short at the end of the text is kept as ordinary
// characters.
std::string StripColourCodes(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 3 < text.size() && text[i + 1] == 'X') {
      // Three here and one from the loop's own ++i skip the four characters of a code.
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

bool PlainConsole() { return !plat::ActiveBackend().IsInteractive(); }

void ShowCompileScreen() {
  if (PlainConsole()) return;
  plat::EnterFullScreen();
  plat::Screen& s = plat::Con().screen;
  s.attr = 0x07;
  s.ClearScreen();

  PutAt(1, 1, std::string(1, kBoxTopLeft) + std::string(10, kChLine), kFrameAttr);
  for (int row = 2; row <= 6; ++row) PutAt(1, row, std::string(1, kBoxVertical), kFrameAttr);
  for (size_t i = 0; i < kLogo.size(); ++i) PutAt(2, static_cast<int>(i) + 2, kLogo[i], kLogoAttr);
  for (int row = 3; row <= 5; ++row) PutAt(17, row, std::string(1, kBoxVertical), kFrameAttr);
  PutAt(17, 6, std::string(1, kBoxBottomRight), kFrameAttr);
  PutAt(18, 4, std::string(63, kChLine), kFrameAttr);
  PutAt(18, 6, std::string(63, kChLine), kFrameAttr);
  PutAt(18, 5, PadRight("  Compiling", ' ', 63), 0x70);
  // Row 8 last: writing column 80 moves the cursor on, never past row 9.
  PutAt(1, 8, std::string(80, kChLine), kFrameAttr);
  s.attr = 0x07;
  s.GotoXY(1, 7);
  plat::Flush();
}

void ShowCompileLabel(std::string_view colouredLabel) {
  if (PlainConsole()) {
    plat::ActiveBackend().LineOut(StripColourCodes(colouredLabel), 0x07);
    return;
  }
  WriteAt(30, 5, colouredLabel);
  SetTextAttr(0x0F);
  plat::Flush();
}

namespace {

// One line of a compile: the plain line, or the text at column, row (the rest
// of the row cleared), written as it is: no colour codes are interpreted.
void ShowCompileLine(int col, int row, std::string_view text, uint8_t attr) {
  if (PlainConsole()) {
    plat::ActiveBackend().LineOut(text, attr);
    return;
  }
  plat::Screen& s = plat::Con().screen;
  s.attr = attr;
  s.GotoXY(col, row);
  // Without this, a short area name would leave the tail of a longer one behind it.
  s.ClearToEol();
  s.Write(text);
  s.attr = 0x0F;
  plat::Flush();
}

}  // namespace

void ShowCompileProgress(int areaNumber, std::string_view areaName) {
  // Kept on row 7: a long name must not run into the rule on row 8.
  ShowCompileLine(7, 7, CutString(std::to_string(areaNumber) + " : " + std::string(areaName), 74), 0x0F);
}

void ShowCompileWarning(std::string_view text) {
  ShowCompileLine(1, 9, PlainConsole() ? std::string(text) : CutString(text, 79), 0x0C);
  // A nightly job's errors also reach standard error (cron mail, the journal).
  if (PlainConsole()) {
    constexpr std::string_view kPrefix = "Error : ";
    plat::WriteDiagnostic("duv", text.starts_with(kPrefix) ? text.substr(kPrefix.size()) : text);
  }
}

void EndCompile() {
  plat::Screen& s = plat::Con().screen;
  s.GotoXY(1, 10);
  plat::Flush();
}

std::string ListLabel(ListKind kind, char tag) {
  return "@X71" + std::string(ListKindName(kind)) + " @X79" + tag;
}

CompileOutputs::CompileOutputs() = default;
CompileOutputs::~CompileOutputs() = default;

plat::AtomicFile& CompileOutputs::Begin(std::string_view path) {
  files_.push_back(std::make_unique<plat::AtomicFile>());
  files_.back()->BeginOrStream(path);  // a list may go to a device, as to PRN
  paths_.emplace_back(path);
  return *files_.back();
}

void CompileOutputs::CommitAll() {
  std::vector<plat::AtomicFile*> files;
  for (auto& f : files_) files.push_back(f.get());
  plat::CommitTogether(files);
}

int RunCompile(std::string_view colouredLabel, const std::function<void(CompileOutputs&)>& body) {
  ShowCompileScreen();
  ShowCompileLabel(colouredLabel);
  try {
    CompileOutputs outputs;
    body(outputs);
    outputs.CommitAll();
    // A nightly job's mail or journal says which host files it replaced.
    if (PlainConsole())
      for (const std::string& path : outputs.Paths())
        plat::ActiveBackend().LineOut("Wrote " + path + " (" + plat::ResolvePath(path) + ")", 0x07);
  } catch (const plat::IoError& e) {
    return ReportCompileError(e);
  }
  EndCompile();
  return kListOk;
}

// A false result becomes an exception, so a body that calls this ends in RunCompile's handler like
// any other failed read.
void ForEachBoardArea(const std::function<void(const FileCfgRecord&)>& visit) {
  const std::string path = FileCfgPath();
  if (!ForEachFileCfgRecord(path, visit)) throw plat::IoError("Open", path, "cannot be opened");
}

int ReportCompileError(const plat::IoError& e) {
  const std::string text = std::string("Error : ") + e.what();
  plat::WriteDiagnostic("duv", plat::IoTrouble(e));
  if (PlainConsole()) {
    plat::ActiveBackend().LineOut(text, 0x0C);
  } else {
    plat::Screen& s = plat::Con().screen;
    s.GotoXY(1, 10);
    s.attr = 0x0C;
    s.ClearToEol();
    s.Write(CutString(text, 79));
    s.attr = 0x07;
    s.GotoXY(1, 11);
    plat::Flush();
  }
  return kListFailed;
}
