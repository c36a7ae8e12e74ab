// The single-line text field of every question that expects typed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Which key ended the input.
enum class InputExit : uint8_t {
  Esc = 1,
  Enter,
  Up,
  Down,
  PgUp,
  PgDn,
  Delete,  // CTRL-K, or Del on an empty text
  Tab,
  CtrlEnter,
  F2,
};

// Which typed characters the field takes.
enum class InputMode {
  Any,     // every character from 32 up
  Digits,  // "0"-"9" only
  None,    // no character
};

// The colours every field of DUV uses: text, block, fill.
constexpr uint8_t kInputTextColor = 0x1E;
constexpr uint8_t kInputBlockColor = 0x70;
constexpr uint8_t kInputFillColor = 0x13;

// A field on the screen: where it stands, its width (1-255: the field's
// columns and the text's maximum length), what it takes and its colours.
struct InputField {
  int column = 1, row = 25;
  int width = 1;
  InputMode mode = InputMode::Any;
  uint8_t textColor = kInputTextColor;
  uint8_t blockColor = kInputBlockColor;
  uint8_t fillColor = kInputFillColor;
};

// The edited text, whatever key ended the input (ESC included), and that key.
struct InputResult {
  std::string text;
  InputExit exit = InputExit::Esc;
  bool Cancelled() const { return exit == InputExit::Esc; }
};

// The paste buffer shared by every field of the program.
std::string& PasteBuffer();

// Edits the text in the field; a text longer than the field is cut to it.
// Cut, copy and paste go through pasteBuffer (by default the shared one).
InputResult LineInput(const InputField& field, std::string_view text, std::string& pasteBuffer);
InputResult LineInput(const InputField& field, std::string_view text);

// A question on row 25: the message line cleared, the label, then a field at
// column with the initial text. The answer, or nullopt on ESC.
std::optional<std::string> AskLine(std::string_view label, int column, std::string_view initial, int width,
                                   InputMode mode = InputMode::Any);
