// Colour-coded console output, status bars, the message line and single-key
// prompts. Everything is drawn into the screen model (platform/console.h).
// Texts carry their colours: "@X" + two hex digits (background, foreground)
// sets the attribute for what follows. Characters are code page 437 bytes.
#pragma once

#include <functional>

#include <cstdint>
#include <string>
#include <string_view>

// Code page 437 characters the conventions use.
constexpr char kChLine = '\xC4';       // 196, horizontal frame line
constexpr char kChHalfLeft = '\xDD';   // 221, left half block (key cap, title)
constexpr char kChHalfRight = '\xDE';  // 222, right half block (key cap)
constexpr char kChDot = '\xF9';        // 249, middle dot of the Y/N widget
constexpr char kChShade = '\xB1';      // 177, empty part of an input field

// Beep kinds.
enum class BeepKind {
  Normal,    // search argument not found
  Question,  // before a confirmation
  Error,     // with an error message
  None,      // a message that sounds nothing
};

// Cursor shapes.
constexpr uint16_t kCursorUnderline = 0x0607;
constexpr uint16_t kCursorBlock = 0x000A;
constexpr uint16_t kCursorOff = 0x2000;

// ---- Basic output -------------------------------------------------------------
// Writes at the cursor in the current attribute, obeying "@X" codes. Outside
// full-screen mode WriteColorLn also hands the finished line to the terminal
// as an ordinary console line.
void WriteColor(std::string_view text);
void WriteColorLn(std::string_view text);
// Writes the text as it is (no colour codes read: it may echo what the sysop
// typed or wrote), then a line end.
void WritePlainLn(std::string_view text);
// Writes in StatusNormalColor; each "^" toggles StatusHighColor.
void WriteStatusBar(std::string_view text);
// Row 25 cleared in attribute 7; cursor at column 1 of row 25.
void ClearMessageLine();

// The current text attribute and cursor position of the screen model.
void SetTextAttr(uint8_t attr);
uint8_t TextAttr();
void GotoXY(int col, int row);
// GotoXY, then WriteColor.
void WriteAt(int col, int row, std::string_view text);

// The text with every "@" doubled, so that WriteColor writes it as it stands
// (a value from outside, such as a typed name, inside a coloured message).
std::string Uncoded(std::string_view text);

// Number of characters a colour-coded text puts on the screen.
size_t VisibleLength(std::string_view text);

// ---- Keys, beeps, cursor ---------------------------------------------------------
// Reads keys until a character key is in the set, and returns its character
// (1-255). Extended keys are passed over; a resize calls resized when given.
int ReadKeyInSet(std::string_view set, const std::function<void()>& resized = {});
// "Hit ENTER to continue" at the cursor, then waits for ENTER.
void WaitForEnter(const std::function<void()>& resized = {});
// Sounds the signal of the kind (0-2) when its switch is on; other kinds are silent.
void Beep(BeepKind kind);
void SetCursorShape(uint16_t shape);
uint16_t GetCursorShape();

// ---- Message-line conventions ------------------------------------------------------
// Texts in the frames are written as given (the caller colours the first letter,
// values and end punctuation).
// "@X04-@X0C- " + text + " @X0C-@X04-" (the dashes are character 196).
std::string ErrorFrame(std::string_view text);
// The same in 05h/0Dh, for questions and notices.
std::string NoticeFrame(std::string_view text);
// ClearMessageLine, the beep (error by default), then ErrorFrame(text) + tail.
void ShowErrorLine(std::string_view text, BeepKind beep = BeepKind::Error, std::string_view tail = "");
// An error the sysop acknowledges: ShowErrorLine, then WaitForEnter, the
// whole line within 79 columns (the text cut by FitMessage).
void ShowErrorAndWait(std::string_view text, BeepKind beep = BeepKind::Error, std::string_view tail = "  ");
// A colour-coded text cut to room visible characters: the values in light
// cyan (0Bh: names, paths) are cut at their start first, down to 4
// characters each, and only then the end of the text.
std::string FitMessage(std::string_view text, size_t room);

// The Y.N widget; the default answer letter in white.
std::string YesNoWidget(bool defaultYes);
enum class YesNo { Yes, No, Esc };
// Shows the cursor, reads ENTER, ESC, Y, y, N, n, hides the cursor.
// ENTER gives the default answer.
YesNo ReadYesNo(bool defaultYes);
// The whole convention on row 25: ClearMessageLine, question beep, the question,
// "@X0F? ", the widget, ReadYesNo. True only for yes; ESC answers no.
bool AskYesNo(std::string_view question, bool defaultYes);

// A key drawn as a button, then its description in cyan (03h):
// KeyCap("ESC", " Abort") = "@X7F" 221 "@X70ESC@X78" 222 "@X03 Abort".
std::string KeyCap(std::string_view name, std::string_view desc = "");
// First row of a screen or dialog: character 221 in 0Bh, then the title in 30h
// padded with blanks so the line is width columns wide.
std::string TitleLine(std::string_view title, int width);
// A busy line: the same in 0Ch and 4Fh, 80 columns ("@X0C" 221 "@X4F Sorting files...").
std::string BusyLine(std::string_view text);
// BusyLine(text) written on row 1 and shown on the terminal at once.
void ShowBusyLine(std::string_view text);
// The same, left there a moment so that it can be read before the work (or
// the next screen) follows.
void ShowBusyNotice(std::string_view text, int pauseMs = 250);

// ---- I/O errors on row 25 -------------------------------------------------------------
namespace plat {
struct IoError;
}
// A long path cut at its start to max characters ("..." and its end, which
// names the file).
std::string PathTail(std::string_view path, size_t max);
// "What failed FILE: reason!" coloured, the file as a value (light cyan), for
// ShowErrorAndWait to fit. file empty: the file the error names.
std::string IoErrorText(std::string_view what, const plat::IoError& e, std::string_view file = "");
