// Inside the platform layer: what the terminal back ends share.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace plat {

// The character set the terminal speaks: UTF-8 when the locale (LC_ALL,
// LC_CTYPE, LANG, first one set) names UTF-8, else raw code page 437 bytes.
bool LocaleIsUtf8();

void AppendUtf8(std::string& out, char32_t cp);
// One screen character for the terminal: its Unicode glyph as UTF-8, or the
// byte itself for a code-page-437 terminal; never a control character (the
// control range shows the PC's symbols, or look-alikes in raw bytes).
void AppendCp437Glyph(std::string& out, uint8_t ch, bool utf8);
// Console line text: every character as AppendCp437Glyph, tabs kept.
std::string EncodeCp437Text(std::string_view text, bool utf8);

// The key a back end gives once its input has ended: ESC, which leaves every
// screen. A screen that waits for another key (ENTER) would then spin for
// ever, so after enough of them the read fails with IoError and the program
// ends with "Error : ..." as on any other I/O error.
Key KeyAtEndOfInput(int& escsGiven);

// Back end for a standard output that is not a terminal: console lines as
// plain text, no pictures, keys from standard input (ESC at its end).
std::unique_ptr<Backend> MakePlainBackend(int inFd, int outFd);
// The full-screen back end on a terminal (in and out may be the same fd).
std::unique_ptr<Backend> MakeTerminalBackend(int inFd, int outFd);

// Test seam: called by the terminal back end's key wait after it has tested
// for a resize and before it waits, where a resize must not be missed.
void SetBeforeKeyWaitHook(void (*hook)());

}  // namespace plat
