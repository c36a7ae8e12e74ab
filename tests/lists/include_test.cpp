// Include-file macros, list dates, the new-file test and the selection rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "tests/support/scoped_settings.h"

namespace {

// SetUp fixes the separator because the expected numbers are written with commas. A test may still
// change it, as the one with a zero CommaChar does.
class ListTextTest : public ::testing::Test {
 protected:
  ScopedSettings settings_;  // default settings for each test
  void SetUp() override { g_settings.CommaChar = ','; }
};

// Makes b ten times a and c a hundred times a, so a macro that picks the wrong field gives a wrong
// number: Values(7) must print 70 for "~b" and 700 for "~c". The products are 64-bit, which lets
// 30000000 give a c of 3,000,000,000.
IncludeValues Values(int64_t a, std::string d = "", int16_t e = 0, double f = 0.0) {
  IncludeValues v;
  v.a = a;
  v.b = a * 10;
  v.c = a * 100;
  v.d = std::move(d);
  v.e = e;
  v.f = f;
  return v;
}

TEST_F(ListTextTest, ExpandIncludeLineFieldsAndCuts) {
  struct Case {
    const char* line;
    IncludeValues values;
    const char* expected;
  };
  // A field is two columns wide, for the "~" and the letter, plus one for each "@": seven of them
  // make nine. Numbers stand to the right and text to the left, and what is too long loses its
  // right end, so 1234 in "~a" leaves "1,". The fields d, e and f show no separator, and f has two
  // decimals before the cut. An unknown letter vanishes with its "~" and "@"s, while "~~" gives
  // one "~".
  const Case cases[] = {
      {"~@@@@@@@a", Values(1234567), "1,234,567"},   // fills the 9 columns exactly
      {"~@@@@@@@a", Values(12345678), "12,345,67"},  // cut to its leftmost 9
      {"~@@@@@@@a", Values(5), "        5"},
      {"~a|", Values(1234), "1,|"},  // no "@": two columns
      {"~@b ~@@c", Values(7), " 70  700"},
      {"~@@@@@@@@@@@@c", Values(30000000), " 3,000,000,000"},  // past 32 bits
      {"[~@@@@@d]", Values(0, "Area"), "[Area   ]"},
      {"~@d", Values(0, "Utilities"), "Uti"},
      {"~@@e", Values(0, "", -12), " -12"},
      {"~@@e", Values(0, "", 32767), "3276"},
      {"~@@@f", Values(0, "", 0, 2.5), " 2.50"},
      {"~f", Values(0, "", 0, 12.345), "12"},
      {"~@@@@f", Values(0, "", 0, 0.0), "  0.00"},
      {"[~~]", Values(0), "[~]"},
      {"a~@@@~b", Values(0), "a~b"},  // "@" dropped, no padding
      {"x~Zy", Values(9), "xy"},      // selectors are lower case only
      {"x~@@qy", Values(9), "xy"},
      {"end~", Values(9), "end"},
      {"end~@@@", Values(9), "end"},
      {"no macros at all", Values(9), "no macros at all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandIncludeLine(c.line, c.values, g_settings.CommaChar), c.expected) << c.line;
  }
}

TEST_F(ListTextTest, ExpandIncludeLineWithoutSeparatorAndAtTheLengthLimit) {
  // A separator of 0 means none: the seven digits stand alone and two blanks fill the nine
  // columns.
  g_settings.CommaChar = 0;
  EXPECT_EQ(ExpandIncludeLine("~@@@@@@@a", Values(1234567), g_settings.CommaChar), "  1234567");

  // Twelve fields of 22 columns would make 264 characters, but the result stops at 255. The cut
  // falls inside the twelfth field, which keeps 13 of its columns.
  std::string line;
  for (int i = 0; i < 12; ++i) line += "~@@@@@@@@@@@@@@@@@@@@d";  // 12 fields of 22
  const std::string out = ExpandIncludeLine(line, Values(0, "text"), g_settings.CommaChar);
  ASSERT_EQ(out.size(), 255u);
  // The first 26 characters are one whole field, "text" and 18 blanks, and the start of the
  // second, so the cut at the end has not disturbed the padding before it.
  EXPECT_EQ(out.substr(0, 26), "text" + std::string(18, ' ') + "text");
}

TEST_F(ListTextTest, ListDateFollowsFormatAndSeparator) {
  struct Case {
    int format;
    char sep;
    ListDay day;
    const char* expected;
  };
  // Format 0 is day, month, year; 1 is month, day, year; 2 is year, month, day. Each part has two
  // digits, so 2000 prints as "00". Format 3 is not known and must give an empty string, not a
  // date in some default order.
  const Case cases[] = {
      {0, '-', {2024, 6, 5}, "05-06-24"}, {1, '/', {2024, 6, 5}, "06/05/24"},
      {2, '.', {2024, 6, 5}, "24.06.05"}, {0, '-', {2000, 12, 31}, "31-12-00"},
      {3, '-', {2024, 6, 5}, ""},
  };
  for (const Case& c : cases) {
    g_settings.AllFilesDateFormat = static_cast<uint8_t>(c.format);
    g_settings.AllFilesDateSeparator = c.sep;
    EXPECT_EQ(ListDate(c.day, g_settings), c.expected) << c.format;
  }
}

TEST(ListDays, DayNumbersOfTheProlepticCalendar) {
  // Day 0 is 1 January 1970 and earlier days are negative. For 1 March 2000, 30 years of 365 days
  // and 7 leap days give 10957, and January and the leap February add 60: 11017.
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({1969, 12, 31}), -1);
  EXPECT_EQ(DayNumber({2000, 3, 1}), 11017);
  EXPECT_EQ(DayNumber({2024, 6, 15}), 19889);
  EXPECT_EQ(DayNumber({2069, 12, 31}), 36524);
  // 400 years are 146097 days, so this is 29 February 2000, day 11016, less one such cycle. It
  // shows that leap days are also counted right far below zero.
  EXPECT_EQ(DayNumber({1600, 2, 29}), -135081);
}

TEST(ListDays, NewFileBoundaries) {
  struct Case {
    ListDay today;
    int day, month, year2, newDays;
    bool expected;
  };
  // A file is new when today's day number less its own is at most newDays: on 15 June, the 12th is
  // 3 days old and passes with 3, the 11th is 4 days old and does not. A future date has a
  // negative age, which is why -1 lets only those through. Two-digit years from 70 up belong to
  // 1900 and those below 70 to 2000, so 1.1.70 seen from the end of 2069 is 36524 days old, more
  // than the 30000 allowed.
  const Case cases[] = {
      {{2024, 6, 15}, 15, 6, 24, 0, true},  // NewDays 0: today only ...
      {{2024, 6, 15}, 14, 6, 24, 0, false},
      {{2024, 6, 15}, 20, 6, 24, 0, true},    // ... or later
      {{2024, 6, 15}, 15, 6, 24, -1, false},  // NewDays -1: only the future
      {{2024, 6, 15}, 16, 6, 24, -1, true},
      {{2024, 6, 15}, 12, 6, 24, 3, true},  // exactly NewDays old
      {{2024, 6, 15}, 11, 6, 24, 3, false},
      {{2000, 1, 1}, 31, 12, 99, 1, true},  // 1999 is yesterday
      {{2000, 1, 1}, 31, 12, 99, 0, false},
      {{1999, 12, 31}, 1, 1, 0, -1, true},  // year 00 is 2000: the future
      {{2000, 3, 1}, 29, 2, 0, 1, true},    // 2000 is a leap year
      {{2000, 3, 1}, 28, 2, 0, 1, false},
      {{1970, 1, 1}, 1, 1, 70, 0, true},
      {{1970, 1, 1}, 31, 12, 69, -1, true},  // year 69 is 2069, not 1969
      {{2069, 12, 31}, 1, 1, 70, 30000, false},
      {{2069, 12, 31}, 31, 12, 69, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewFile(c.day, c.month, c.year2, c.today, c.newDays), c.expected)
        << c.day << "." << c.month << "." << c.year2 << " NewDays " << c.newDays << " today " << c.today.year
        << "-" << c.today.month << "-" << c.today.day;
  }
}

TEST(ListSelection, GroupAndLevelRules) {
  struct Case {
    uint16_t level;
    std::array<uint8_t, 4> groups;
    uint8_t allGroups;
    int16_t group;
    uint16_t minLevel, maxLevel;
    bool expected;
  };
  // An area must pass both rules. The group rule holds for list group 0, for allGroups equal to 1,
  // or when one of the four slots has the group. The level rule includes both limits, so 10 passes
  // 10-10 while 9 and 21 fail 10-20.
  const Case cases[] = {
      {10, {0, 0, 0, 0}, 0, 0, 0, 32767, true},  // group 0: every area
      {10, {1, 3, 0, 0}, 0, 3, 0, 32767, true},
      {10, {1, 3, 0, 0}, 0, 2, 0, 32767, false},
      {10, {0, 0, 0, 7}, 0, 7, 0, 32767, true},   // the fourth group counts
      {10, {0, 0, 0, 0}, 1, 2, 0, 32767, true},   // all-groups flag
      {10, {0, 0, 0, 0}, 2, 2, 0, 32767, false},  // only the value 1 means all
      {10, {0, 0, 0, 0}, 0, 0, 10, 10, true},
      {9, {0, 0, 0, 0}, 0, 0, 10, 20, false},
      {21, {0, 0, 0, 0}, 0, 0, 10, 20, false},
      {32767, {0, 0, 0, 0}, 0, 0, 0, 65535, true},
      {32768, {0, 0, 0, 0}, 0, 0, 0, 65535, false},  // negative as a signed level
      {65535, {0, 0, 0, 0}, 0, 0, 0, 65535, false},
      {0, {0, 0, 0, 0}, 0, 0, 65535, 65535, false},  // MinLevel -1 read unsigned
  };
  for (const Case& c : cases) {
    FileCfgRecord area;
    area.name = "Area";
    area.level = c.level;
    area.groups = c.groups;
    area.allGroups = c.allGroups;
    EXPECT_EQ(AreaMatchesList(area, c.group, c.minLevel, c.maxLevel), c.expected)
        << "level " << c.level << " group " << c.group << " limits " << c.minLevel << "-" << c.maxLevel;
  }
}

}  // namespace

namespace {

TEST(ListWrapping, DescriptionPiecesOfAtMost45) {
  const std::string x45(45, 'x');
  struct Case {
    std::string line;
    std::vector<std::string> pieces;
  };
  // A piece ends after the last blank among its first 45 characters and keeps that blank, so the
  // pieces joined give the line back. In the " zzz" case that blank is the very first character,
  // which makes a piece of its own; the 49 letters after it have none and split into 45 and 4. An
  // empty line still gives one piece, an empty one.
  const Case cases[] = {
      {"", {""}},
      {x45, {x45}},
      {x45 + "y", {x45, "y"}},                                             // no blank: cut at 45
      {std::string(44, 'a') + " bc", {std::string(44, 'a') + " ", "bc"}},  // blank at 45
      {std::string(20, 'a') + " " + std::string(30, 'b'), {std::string(20, 'a') + " ", std::string(30, 'b')}},
      {" " + std::string(49, 'z'), {" ", std::string(45, 'z'), "zzzz"}},
      {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
       {"one two three four five six seven eight nine ", "ten eleven twelve thirteen fourteen"}},
  };
  for (const Case& c : cases) {
    const auto got = WrapListDescription(c.line);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.pieces) << "[" << c.line << "]";
  }
}

}  // namespace
