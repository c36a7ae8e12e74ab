/*
 * Checks how the bytes of a description file become lines, and how such lines are then broken to a
 * narrower width. The first step ends at Ctrl-Z, drops lines holding a listed bad text, filters
 * codes and limits both length and number of lines. The second step works on finished lines,
 * splitting long ones without ever joining short ones.
 */
#include "common/desc_text.h"

#include <gtest/gtest.h>

#include "common/settings.h"

namespace {

using Lines = std::vector<std::string>;

Lines FromDiz(std::string_view bytes, const Lines& bad = {}) {
  Settings s;
  s.FilterPCB = true;
  return DescriptionFromDiz(bytes, bad, false, s);
}

TEST(DizText, DosLineEndsAndCtrlZNeverReachALine) {
  EXPECT_EQ(FromDiz("One\r\nTwo\nThree\r\n\x1AHidden\r\n"), (Lines{"One", "Two", "Three"}));
  EXPECT_EQ(FromDiz("A\rB\r\n"), (Lines{"AB"}));  // a lone CR inside a line goes too
  EXPECT_EQ(FromDiz("Last line without end"), (Lines{"Last line without end"}));
}

TEST(DizText, FiftyLinesOfSeventyNineCharacters) {
  std::string bytes;
  for (int i = 1; i <= 60; ++i) bytes += "Line " + std::to_string(i) + std::string(90, '.') + "\r\n";
  Lines lines = FromDiz(bytes);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines.back().substr(0, 7), "Line 50");
  for (const std::string& l : lines) EXPECT_EQ(l.size(), 79u);
}

// Empty lines between text stay. Input of only empty lines leaves one empty line, whereas empty
// input leaves none.
TEST(DizText, TrailingEmptyLinesGoButTheFirstLineStays) {
  EXPECT_EQ(FromDiz("Text\r\n\r\n\r\n\r\n"), (Lines{"Text"}));
  EXPECT_EQ(FromDiz("\r\n\r\n\r\n"), (Lines{""}));
  EXPECT_EQ(FromDiz("A\r\n\r\nB\r\n\r\n"), (Lines{"A", "", "B"}));
  EXPECT_EQ(FromDiz(""), Lines{});
}

// "Visit" and "-----" have five characters and are too short to be listed, so the dashes survive
// in the description. Matching looks anywhere in a line.
TEST(DizText, BadLinesOfSixCharactersRemoveEveryLineHoldingThem) {
  Lines bad = ParseBadLines(
      "Visit\r\nVisit our BBS\r\n-----\r\n******\x1A"
      "ignored text\r\n");
  EXPECT_EQ(bad, (Lines{"Visit our BBS", "******"}));
  EXPECT_EQ(FromDiz("Tool v1\r\n-----\r\nVisit our BBS today\r\n****** Visit our BBS\r\nEnd\r\n", bad),
            (Lines{"Tool v1", "-----", "End"}));
  EXPECT_EQ(FromDiz("visit OUR bbs\r\n", bad), (Lines{"visit OUR bbs"})) << "case counts";
}

// Both the @X1F colour code and the control character go.
TEST(DizText, LinesAreFiltered) { EXPECT_EQ(FromDiz("@X1FColour\x01\r\n"), (Lines{"Colour"})); }

// The space stays at the end of the broken line. In the sentence it is character 44, and the next
// space lies beyond 45. Without a usable space the cut falls at 45.
TEST(DizWidth, BreaksLongLinesAfterTheLastSpaceAndNeverJoins) {
  const std::string words = "The quick brown fox jumps over the lazy dog and keeps running far away";
  struct Case {
    Lines in, out;
  } cases[] = {
      {{std::string(100, 'x')}, {std::string(45, 'x'), std::string(45, 'x'), std::string(10, 'x')}},
      {{"0123456789", "abcdefghij"}, {"0123456789", "abcdefghij"}},
      {{words}, {"The quick brown fox jumps over the lazy dog ", "and keeps running far away"}},
      {{std::string(45, 'y')}, {std::string(45, 'y')}},
      // The space must be among characters 2 to 45: one at the start does not count.
      {{" " + std::string(60, 'z')}, {" " + std::string(44, 'z'), std::string(16, 'z')}},
      {{std::string(44, 'a') + " " + std::string(10, 'b')},
       {std::string(44, 'a') + " ", std::string(10, 'b')}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatToDizWidth(c.in), c.out) << c.in[0];
}

TEST(DizWidth, StopsAtSixtyLines) {
  Lines in(40, std::string(70, 'q'));  // 80 lines once broken
  Lines out = FormatToDizWidth(in);
  ASSERT_EQ(out.size(), 60u);
  EXPECT_EQ(out[59], std::string(25, 'q'));
}

}  // namespace
