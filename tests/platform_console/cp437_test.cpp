/*
 * Checks the translation between code page 437 bytes and Unicode in both directions, then the
 * encoding of whole lines for UTF-8 and for byte-oriented terminals.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/terminal.h"

namespace {

TEST(Cp437, GlyphsTheScreensUse) {
  struct Glyph {
    uint8_t byte;
    char32_t unicode;
  };
  const Glyph kGlyphs[] = {
      {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC9, U'╔'}, {0xBC, U'╝'},
      {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'}, {0xDC, U'▄'}, {0xDF, U'▀'},
      {0xDD, U'▌'}, {0xDE, U'▐'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0x10, U'►'},
      {0x11, U'◄'}, {0x1E, U'▲'}, {0x1F, U'▼'}, {0x7F, U'⌂'}, {0x81, U'ü'}, {0xE1, U'ß'},
      {0x9B, U'¢'}, {0xFF, U'\u00A0'}, {'A', U'A'},
  };
  for (const Glyph& g : kGlyphs) EXPECT_EQ(plat::Cp437ToUnicode(g.byte), g.unicode) << int(g.byte);
}

// Byte 0 is left out. Distinct glyphs are what make the way back unambiguous; a character outside
// the code page gives -1, which no byte can be.
TEST(Cp437, EveryByteHasItsOwnGlyphAndTypedTextComesBack) {
  for (int b = 1; b < 256; ++b) {
    char32_t u = plat::Cp437ToUnicode(static_cast<uint8_t>(b));
    for (int other = 1; other < b; ++other)
      ASSERT_NE(plat::Cp437ToUnicode(static_cast<uint8_t>(other)), u) << b << " " << other;
    EXPECT_EQ(plat::UnicodeToCp437(u), b) << b;
  }
  EXPECT_EQ(plat::UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(plat::UnicodeToCp437(U'\U0001F600'), -1);
}

// Tab passes through, while bytes 0x10 and 0x1B become arrows in UTF-8 and plain ">" and "<"
// otherwise.
TEST(Cp437, LineTextInBothEncodingsNeverHoldsControls) {
  const std::string text = "\xDD" "ENTER" "\xDE \x81\t\x10\x1b";
  EXPECT_EQ(plat::EncodeCp437Text(text, true),
            "\xe2\x96\x8c" "ENTER" "\xe2\x96\x90 \xc3\xbc\t\xe2\x96\xba\xe2\x86\x90");
  EXPECT_EQ(plat::EncodeCp437Text(text, false), "\xDD" "ENTER" "\xDE \x81\t><");
}

}  // namespace
