// The character set the terminal (or the console lines off a terminal) speaks,
// and the screen's code page 437 characters written in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum class Charset {
  Utf8,   // the code page 437 glyphs as UTF-8
  Cp437,  // raw code page 437 bytes (a CP437 terminal, a Linux console with a CP437 font)
  Ascii,  // frames as + - |, shades and blocks as #, every other byte above 127 as ?
};

// DUV_CHARSET (utf8, cp437 or ascii, in any case) when it names one; else the
// locale's codeset, as setlocale(LC_CTYPE, "") and nl_langinfo(CODESET)
// give it: UTF-8 is Utf8, any other codeset otherCodeset (Cp437 for a
// terminal, which may be a BBS terminal; Ascii for lines off a terminal, which
// end in mail or the journal and must hold no raw code page 437 bytes).
Charset TerminalCharset(Charset otherCodeset = Charset::Cp437);
// The rule itself: override is DUV_CHARSET's value, codeset the locale's
// (nullptr when the locale could not be loaded; then the locale's name
// decides: localeName ending in .UTF-8 or .utf8 is Utf8).
Charset ChooseCharset(std::string_view override, const char* codeset, std::string_view localeName,
                      Charset otherCodeset = Charset::Cp437);

void AppendUtf8(std::string& out, char32_t cp);
// One screen character for the terminal, never a control character (the
// control range shows the PC's symbols, or look-alikes in raw bytes and ASCII).
void AppendCp437Glyph(std::string& out, uint8_t ch, Charset cs);
// Console line text: every character as AppendCp437Glyph, tabs kept.
std::string EncodeCp437Text(std::string_view text, Charset cs);

}  // namespace plat
