/*
 * Checks the mapping between code page 437 bytes and Unicode, the text encoder for the three
 * output charsets, and the rule that picks a charset. The mapping tests go byte by byte in both
 * directions, the encoder tests compare whole strings, and the charset tests run tables of
 * override, codeset and locale name.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/charset.h"

namespace {

TEST(Cp437, GlyphsTheScreensUse) {
  struct Glyph {
    uint8_t byte;
    char32_t unicode;
  };
  const Glyph kGlyphs[] = {
      {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC9, U'╔'},      {0xBC, U'╝'}, {0xB0, U'░'},
      {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'}, {0xDC, U'▄'}, {0xDF, U'▀'},      {0xDD, U'▌'}, {0xDE, U'▐'},
      {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0x10, U'►'}, {0x11, U'◄'},      {0x1E, U'▲'}, {0x1F, U'▼'},
      {0x7F, U'⌂'}, {0x81, U'ü'}, {0xE1, U'ß'}, {0x9B, U'¢'}, {0xFF, U'\u00A0'}, {'A', U'A'},
  };
  // The byte is printed as an int, since a uint8_t would come out as a raw character.
  for (const Glyph& g : kGlyphs) EXPECT_EQ(plat::Cp437ToUnicode(g.byte), g.unicode) << int(g.byte);
}

// Compares each byte from 1 to 255 with every lower one, which proves the glyphs distinct; only
// then can the way back give the same byte. Byte 0 is left out of both loops.
TEST(Cp437, EveryByteHasItsOwnGlyphAndTypedTextComesBack) {
  for (int b = 1; b < 256; ++b) {
    char32_t u = plat::Cp437ToUnicode(static_cast<uint8_t>(b));
    for (int other = 1; other < b; ++other)
      ASSERT_NE(plat::Cp437ToUnicode(static_cast<uint8_t>(other)), u) << b << " " << other;
    EXPECT_EQ(plat::UnicodeToCp437(u), b) << b;
  }
  // Characters without a code page 437 form give -1, which no byte value can be mistaken for.
  EXPECT_EQ(plat::UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(plat::UnicodeToCp437(U'\U0001F600'), -1);
}

TEST(Cp437, LineTextInEveryCharsetNeverHoldsControls) {
  // The literal is split after \xDD because the E of ENTER is a hex digit and would be read as
  // part of the escape.
  const std::string text =
      "\xDD"
      "ENTER"
      "\xDE \x81\t\x10\x1b";
  // Bytes 0x10 and 0x1b are arrow glyphs here, not controls, so they become the three-byte forms
  // of the arrows; the tab passes through.
  EXPECT_EQ(plat::EncodeCp437Text(text, plat::Charset::Utf8),
            "\xe2\x96\x8c"
            "ENTER"
            "\xe2\x96\x90 \xc3\xbc\t\xe2\x96\xba\xe2\x86\x90");
  // Sent raw, 0x10 and 0x1b would act as control codes on the terminal, so even this charset
  // replaces them with > and < while the high bytes stay as they are.
  EXPECT_EQ(plat::EncodeCp437Text(text, plat::Charset::Cp437),
            "\xDD"
            "ENTER"
            "\xDE \x81\t><");
  EXPECT_EQ(plat::EncodeCp437Text(text, plat::Charset::Ascii), "#ENTER# ?\t><");
}

// ASCII: frames as + - |, shades and blocks as #, the rest above 127 as ?;
// never a byte above 127 or a control character (tabs aside).
TEST(Cp437, AsciiDrawsFramesAndBlocksAndNothingAbove127) {
  // Double lines fold into the same signs as single ones: 0xBA gives | like 0xB3, and 0xCD gives -
  // like 0xC4.
  const std::string frame = "\xDA\xC4\xC2\xBF\xB3\xBA\xC9\xCD\xBB\xC3\xC5\xB4\xC0\xC1\xD9\xBC";
  EXPECT_EQ(plat::EncodeCp437Text(frame, plat::Charset::Ascii), "+-++||+-++++++++");
  EXPECT_EQ(plat::EncodeCp437Text("\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF", plat::Charset::Ascii), "########");
  EXPECT_EQ(plat::EncodeCp437Text("\x81\xE1\xF9\xFF\x0F", plat::Charset::Ascii), "????*");
  // Includes NUL, line feed and ESC, none of which may reach the output as such.
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  for (char c : plat::EncodeCp437Text(every, plat::Charset::Ascii)) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u == '\t' || (u >= 0x20 && u < 0x7F)) << int(u);
  }
}

TEST(Charset, DuvCharsetOverridesTheLocaleWhoseCodesetDecides) {
  struct Case {
    const char* override;
    const char* codeset;  // nullptr: the locale could not be loaded
    const char* name;
    plat::Charset want;
  };
  using plat::Charset;
  // The override is matched without regard to case (CP437 here, cp437 below). The locale name
  // matters when the codeset is null, and a modifier such as @euro after the codeset does not hide
  // the UTF-8 in it.
  const Case kCases[] = {
      {"", "UTF-8", "C.UTF-8", Charset::Utf8},
      {"", "ANSI_X3.4-1968", "C", Charset::Cp437},  // LANG=C on any terminal
      {"", "ISO-8859-1", "de_DE", Charset::Cp437},
      {"", "utf8", "en_US.utf8", Charset::Utf8},
      // Named UTF-8 but not installed: the name says what the terminal speaks.
      {"", nullptr, "de_DE.UTF-8@euro", Charset::Utf8},
      {"", nullptr, "xx_YY", Charset::Cp437},
      {"ascii", "UTF-8", "C.UTF-8", Charset::Ascii},
      {"CP437", "UTF-8", "C.UTF-8", Charset::Cp437},
      {"utf8", "ANSI_X3.4-1968", "C", Charset::Utf8},
      {"klingon", "ANSI_X3.4-1968", "C", Charset::Cp437},  // unknown override: the locale
  };
  for (const Case& c : kCases)
    EXPECT_EQ(plat::ChooseCharset(c.override, c.codeset, c.name), c.want)
        << c.override << " " << (c.codeset ? c.codeset : "(none)") << " " << c.name;
  // Lines off a terminal: a codeset other than UTF-8 gets ASCII, never raw
  // code page 437 bytes, unless the override asks for them.
  const Case kOffTerminal[] = {
      {"", "UTF-8", "C.UTF-8", Charset::Utf8},
      {"", "ANSI_X3.4-1968", "C", Charset::Ascii},
      {"", nullptr, "xx_YY", Charset::Ascii},
      {"cp437", "ANSI_X3.4-1968", "C", Charset::Cp437},
  };
  // The fourth argument replaces code page 437 as the answer for a locale that is not UTF-8; a
  // UTF-8 locale or a known override still wins.
  for (const Case& c : kOffTerminal)
    EXPECT_EQ(plat::ChooseCharset(c.override, c.codeset, c.name, Charset::Ascii), c.want)
        << c.override << " " << (c.codeset ? c.codeset : "(none)") << " " << c.name;
}

}  // namespace
