// The single-line text field of every question that expects typed text.
#pragma once

#include <cstdint>
#include <string>

// Which key ended the input.
constexpr uint8_t kExitEsc = 1;
constexpr uint8_t kExitEnter = 2;
constexpr uint8_t kExitUp = 3;
constexpr uint8_t kExitDown = 4;
constexpr uint8_t kExitPgUp = 5;
constexpr uint8_t kExitPgDn = 6;
constexpr uint8_t kExitDelete = 7;     // CTRL-K, or Del on an empty text
constexpr uint8_t kExitTab = 8;
constexpr uint8_t kExitCtrlEnter = 9;
constexpr uint8_t kExitF2 = 10;

// Character modes.
constexpr int kInputAny = 0;     // every character from 32 up
constexpr int kInputDigits = 1;  // "0"-"9" only
constexpr int kInputNone = 2;    // no character (any other value too)

// The colours every field of DUV uses: text, block, fill.
constexpr uint8_t kInputTextColor = 0x1E;
constexpr uint8_t kInputBlockColor = 0x70;
constexpr uint8_t kInputFillColor = 0x13;

// The paste buffer shared by every field of the program.
std::string& PasteBuffer();

// Edits text in a field of width columns (1-255) at column, row. The text is
// the result whatever key ended the input (ESC included); it is kept within
// width characters.
void LineInput(int column, int row, std::string& text, int width, uint8_t textColor,
               uint8_t blockColor, uint8_t fillColor, int mode, uint8_t& exitCode,
               std::string& pasteBuffer);

// The usual call: DUV's colours and the shared PasteBuffer; returns the exit code.
uint8_t LineInput(int column, int row, std::string& text, int width, int mode);
