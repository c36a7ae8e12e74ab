/*
 * Pins the exact results of the text, number, date, size, file name and wildcard helpers. Most
 * tests walk a table of inputs with the wanted outputs and stream the input into the failure
 * message, so a broken row names itself. The tests for thousands and for descriptions change the
 * global g_settings, so they copy it first and put the copy back at the end. They use EXPECT and
 * not ASSERT in between, because an early return would leave the changed settings to later tests.
 */
#include "common/textutil.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/settings.h"

namespace {

TEST(TextUtil, CaseAndTrimTouchOnlyTheirCharacters) {
  // Code page 437 letters (0x81 u-umlaut) and punctuation stay as they are.
  EXPECT_EQ(UpperCase("abz\x81{}@[`Z09"), "ABZ\x81{}@[`Z09");
  EXPECT_EQ(LowerCase("ABZ\x9A{}@[`a09"), "abz\x9A{}@[`a09");
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  // Only the space character is trimmed. The final space goes, then the tab before it stops the
  // trimming.
  EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
  EXPECT_EQ(TrimSpaces("   "), "");
  // Results are held to 255 characters, so 45 of the 300 letters are lost without an error.
  EXPECT_EQ(UpperCase(std::string(300, 'a')), std::string(255, 'A'));
}

TEST(TextUtil, CharStringAndPadding) {
  EXPECT_EQ(CharString('-', 3), "---");
  EXPECT_EQ(CharString('-', 0), "");
  EXPECT_EQ(CharString('-', 300).size(), 255u);
  // The width is the exact length of the result, not a minimum: "ab" at width 5 gains three dots
  // on one side, "abcdef" at width 4 loses two characters, and width 0 gives an empty string.
  struct Case {
    const char* text;
    int width;
    const char* right;
    const char* left;
  } cases[] = {
      {"ab", 5, "ab...", "...ab"}, {"abcdef", 4, "abcd", "abcd"},  // both keep the first characters
      {"abc", 3, "abc", "abc"},    {"", 2, "..", ".."},           {"abc", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.text, '.', c.width), c.right) << c.text << " " << c.width;
    EXPECT_EQ(PadLeft(c.text, '.', c.width), c.left) << c.text << " " << c.width;
  }
}

TEST(TextUtil, IntegerConversions) {
  EXPECT_EQ(IntToStr(-32768), "-32768");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(4711), "4711");
  // The whole text must be a number that fits int16_t, otherwise the result is 0. Leading spaces
  // and a plus sign are accepted, but a trailing space is not. 32768 is one too many and gives 0,
  // not a wrapped -32768. A caller can't tell a typed "0" from bad input.
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"123", 123}, {"  -12", -12},     {"+7", 7},  {"32767", 32767}, {"-32768", -32768},
      {"32768", 0}, {"99999999999", 0}, {"12 ", 0}, {"1a", 0},        {"abc", 0},
      {"", 0},      {"-", 0},           {"- 1", 0}, {"0042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextUtil, TwoDigitsAndFullYear) {
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(12), "12");
  // Two digits are a minimum here: longer numbers pass uncut.
  EXPECT_EQ(TwoDigits(123), "123");
  EXPECT_EQ(FullYear(0), 2000);
  // The century changes between 69 and 70, so 69 becomes 2069 and 70 becomes 1970.
  EXPECT_EQ(FullYear(69), 2069);
  EXPECT_EQ(FullYear(70), 1970);
  EXPECT_EQ(FullYear(99), 1999);
}

TEST(TextUtil, JoinDatePutsThePartsInOrder) {
  // A separator of '\0' means none at all, and does not put a NUL between the parts.
  struct Case {
    DateOrder order;
    char sep;
    const char* want;
  } cases[] = {
      {DateOrder::DayMonthYear, '.', "03.07.26"},
      {DateOrder::MonthDayYear, '-', "07-03-26"},
      {DateOrder::YearMonthDay, '/', "26/07/03"},
      {DateOrder::YearMonthDay, '\0', "260703"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinDate(3, 7, 26, c.order, c.sep), c.want) << c.want;
  EXPECT_EQ(JoinDate(3, 7, 2026, DateOrder::DayMonthYear, '.'), "03.07.2026");  // the caller cuts
}

TEST(TextUtil, FormatSize) {
  // Below 1000 the number is shown in bytes, padded so that the text with its unit is four wide.
  // From 1000 to 1023 it is a truncated fraction: 1000 / 1024 = 0.97 gives "0.9k". Whole kilobytes
  // are rounded, so 1535 gives 1k and 1536 gives 2k. Megabytes are truncated to one decimal:
  // 2147483647 gives 2047.9M, not 2048.0M. Negative numbers stay in bytes whatever their size, and
  // long results are not cut.
  struct Case {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, "  0b"},         {7, "  7b"},       {999, "999b"},       {-5, " -5b"},
      {-12345, "-12345b"}, {1000, "0.9k"},    {1023, "0.9k"},      {1024, "  1k"},
      {1535, "  1k"},      {1536, "  2k"},    {102400, "100k"},    {1048575, "1024k"},
      {1048576, "1.0M"},   {1572864, "1.5M"}, {10485760, "10.0M"}, {2147483647, "2047.9M"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSize(c.n), c.text) << c.n;
}

TEST(TextUtil, FormatThousandsUsesCommaChar) {
  Settings saved = g_settings;
  // Groups are counted from the right and the sign is not a digit, so -123456 must not become
  // "-,123,456". A separator of 0 turns grouping off. INT64_MIN has no positive counterpart in
  // int64_t, so a formatter that simply negates its argument would overflow on that row.
  struct Case {
    char comma;
    int64_t n;
    const char* text;
  } cases[] = {
      {',', 1234567, "1,234,567"},
      {',', 123, "123"},
      {',', 1234, "1,234"},
      {',', 123456, "123,456"},
      {',', 0, "0"},
      {',', -1234, "-1,234"},
      {',', -123456, "-123,456"},
      {'.', 1234567, "1.234.567"},
      {0, 1234567, "1234567"},
      {',', -2147483647 - 1, "-2,147,483,648"},
      {'.', 12345678901234, "12.345.678.901.234"},  // a multi-terabyte drive
      {',', INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    g_settings.CommaChar = c.comma;
    EXPECT_EQ(FormatThousands(c.n, g_settings.CommaChar), c.text) << c.n;
  }
  g_settings = saved;
}

TEST(TextUtil, ReadTypedDateFieldsAndOrder) {
  // Format 0 reads day first, 1 month first and 2 year first, with a dot, dash or slash between
  // the fields. Only eight characters are read, so "1.2.34567" is seen as "1.2.3456". Fields that
  // are absent or unreadable are 0, and a two-digit year stays as typed, so callers must check the
  // date and add the century themselves.
  struct Case {
    const char* text;
    int format;
    struct {
      int day, month, year;
    } date;
  } cases[] = {
      {"1.2.3", 0, {1, 2, 3}},        {"24-12/98", 0, {24, 12, 98}},
      {"12.24.98", 1, {24, 12, 98}},  {"98/12/24", 2, {24, 12, 98}},
      {"1.1.2024", 0, {1, 1, 2024}},  {"x.5.99", 0, {0, 5, 99}},  // not a number: 0
      {"123456789", 0, {0, 0, 0}},  // one field of 8, too big for StrToInt; nothing after
      {"31.12", 0, {31, 12, 0}},      {"", 0, {0, 0, 0}},
      {"1.2.34567", 0, {1, 2, 3456}},  // never past the 8th character
  };
  for (const Case& c : cases) {
    const ListDay d = ReadTypedDate(c.text, c.format);
    EXPECT_EQ(d.day, c.date.day) << c.text;
    EXPECT_EQ(d.month, c.date.month) << c.text;
    EXPECT_EQ(d.year, c.date.year) << c.text;
  }
}

TEST(TextUtil, DateCodesOfTheSettingsAndOfTheAreas) {
  // DUV.CFG numbers the orders one way, FILECFG.PRO another.
  struct Case {
    // Code 2 is year first in the settings but day first for an area, so a code must go to the
    // function of its own source. Codes outside 0 to 2 give no order at all.
    int code;
    std::optional<DateOrder> setting, area;
  } cases[] = {
      {0, DateOrder::DayMonthYear, DateOrder::MonthDayYear},
      {1, DateOrder::MonthDayYear, DateOrder::YearMonthDay},
      {2, DateOrder::YearMonthDay, DateOrder::DayMonthYear},
      {3, std::nullopt, std::nullopt},
      {-1, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateOrderOfSetting(c.code), c.setting) << c.code;
    EXPECT_EQ(DateOrderOfArea(c.code), c.area) << c.code;
  }
  // 24 December 1998 as each order writes it.
  const struct {
    // The three numbers in the order they are written. Day, month and year all differ, so a
    // swapped pair can't pass unnoticed.
    int a, b, c;
    DateOrder order;
  } written[] = {{24, 12, 98, DateOrder::DayMonthYear},
                 {12, 24, 98, DateOrder::MonthDayYear},
                 {98, 12, 24, DateOrder::YearMonthDay}};
  for (const auto& w : written) {
    const ListDay d = DateInOrder(w.a, w.b, w.c, w.order);
    EXPECT_EQ(d.day, 24);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.year, 98);
  }
}

TEST(TextUtil, SplitName) {
  // The base ends at the first dot; the extension ends at the next dot or after three characters,
  // so "ARCHIVE.TAR.GZ" gives "TAR" and ".PROFILE" gives an empty base with "PRO". Trailing spaces
  // are dropped and inner ones kept. baseMax limits the base alone.
  struct Case {
    const char* name;
    size_t baseMax;
    const char* base;
    const char* ext;
  } cases[] = {
      {"README", 255, "README", ""},
      {"README   ", 255, "README", ""},
      {"ARCHIVE.TAR.GZ", 255, "ARCHIVE", "TAR"},
      {"A.B ", 255, "A", "B"},
      {"FOO.ZIP", 255, "FOO", "ZIP"},
      {"FOO.", 255, "FOO", ""},
      {".PROFILE", 255, "", "PRO"},
      {"LONGFILENAME.TXT", 8, "LONGFILE", "TXT"},
      {"A B.C D", 255, "A B", "C D"},
  };
  for (const Case& c : cases) {
    NameParts p = SplitName(c.name, c.baseMax);
    EXPECT_EQ(p.base, c.base) << c.name;
    EXPECT_EQ(p.ext, c.ext) << c.name;
  }
}

TEST(TextUtil, FileNamePart) {
  // The name is what follows the last backslash, slash or colon, and is empty when the path ends
  // in one.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\FILES\\UTILS\\FOO.ZIP", "FOO.ZIP"},
      {"C:FOO.ZIP", "FOO.ZIP"},
      {"FOO.ZIP", "FOO.ZIP"},
      {"C:\\FILES\\", ""},
      {"C:", ""},
      {"", ""},
      {"A:\\X\\Y", "Y"},
      {"/srv/bbs/LISTS/ALL.TXT", "ALL.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

TEST(TextUtil, WithSeparatorAddsABackslashOnlyWhereNoneEndsThePath) {
  EXPECT_EQ(WithSeparator("C:\\PB"), "C:\\PB\\");
  EXPECT_EQ(WithSeparator("C:\\PB\\"), "C:\\PB\\");
  EXPECT_EQ(WithSeparator("/srv/pb/"), "/srv/pb/");
  EXPECT_EQ(WithSeparator("/srv/pb"), "/srv/pb/");  // a host path keeps its separators
  // An empty path has no last character to test, and the answer is false.
  EXPECT_FALSE(EndsWithSeparator(""));
  EXPECT_TRUE(EndsWithSeparator("C:/"));
}

TEST(TextUtil, WildcardMatch) {
  // This is not usual globbing. A '?' at the end of a part takes whatever is left, so "FOO.?"
  // matches "FOO.AB", while one in the middle needs a character. Text after a '*' doesn't match
  // further along: "*A" refuses "BA". A '*' doesn't match an empty base such as that of ".HIDDEN".
  // Case counts, so callers must bring both sides to the same case.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "FOO.ZIP", true},
      {"*.ZIP", "FOO.ZIP", true},
      {"*.ZIP", "ZIP", true},
      {"*.ZIP", "FOO.ARJ", false},
      {"*", "ANYTHING", true},
      {"*", ".HIDDEN", false},
      {"*.*", ".HIDDEN", false},
      {"*A", "A", false},
      {"*A", "BA", false},
      {"?", "ABC", true},
      {"FOO.?", "FOO.A", true},
      {"FOO.?", "FOO.AB", true},
      {"F?O", "FOO", true},
      {"F?O", "FO", false},
      {"A", "AB", false},
      {"A", "A", true},
      {"AB", "A", false},
      {"foo.zip", "FOO.ZIP", false},
      {"*.*", "", false},
      {"*", "", false},
      {"FOO*.*", "FOOBAR.ZIP", true},
      {"*.Z?P", "FOO.ZAP", true},
      {"*.ZIP", "A.B.ZIP", false},
      {"*.", "README", true},
      {"*.", "FOO.ZIP", false},
      {"", "FOO", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(TextUtil, FilterDescription) {
  Settings saved = g_settings;
  // The table starts at character 127, so the index is the code less 127 and 255 lands in the last
  // element, 128.
  for (int c = 127; c <= 255; ++c) g_settings.HighAsciiTable[c - 127] = ' ';
  g_settings.HighAsciiTable[0x84 - 127] = 'a';
  g_settings.HighAsciiTable[255 - 127] = 0;  // never filled
  struct Case {
    // The first three flags go into g_settings, while high is passed as an argument. A code is
    // removed only when complete: "@X0G" stays, as G is no hex digit. In "|||a" only the last bar
    // stands before a letter, so "|a" goes and two bars remain. Character 0x7f is kept although
    // its table entry is a blank, and 0xff, whose entry is 0, vanishes. The explicit length of 7
    // keeps the NUL in the "bell" text, where a plain literal would end.
    bool pcb, ansi, pipe, high;
    std::string text, result;
  } cases[] = {
      {true, true, true, false, "@X0FHello", "Hello"},
      {true, true, true, false, "@X0GHi", "@X0GHi"},
      {true, true, true, false, "@X0fHi", "@X0fHi"},  // lower-case hex is no code
      {true, true, true, false, "a@b", "a@b"},
      {true, true, true, false, "end@", "end@"},
      {true, true, true, false, "a@X1", "a@X"},       // a cut code ends the text
      {true, true, true, false, "@@X0Fx", "@@X0Fx"},  // "@@" is passed, not rescanned
      {true, true, true, false, "@X|c1F", "@X|c1F"},  // kept characters are not rescanned
      {false, true, true, false, "@X0FHello", "@X0FHello"},
      {true, true, true, false, "\x1b[1;33mRed", "Red"},
      {true, true, true, false, "\x1b[1;33", ""},
      {true, true, true, false, "Hi\x1b", "Hi"},
      {true, true, true, false, "a\x1bXb", "a[b"},
      {true, false, true, false, "\x1b[1mRed", "\x1b[1mRed"},
      {true, true, true, false, "|cBlue", "Blue"},
      {true, true, true, false, "|1", "|1"},
      {true, true, true, false, "A|", "A|"},
      {true, true, true, false, "|||a", "||"},
      {true, true, false, false, "|cBlue", "|cBlue"},
      {false, false, false, false, std::string("be\x07ll\x01\x00", 7), "bell"},
      {false, false, false, false, "\x08\x09ok", "\x08\x09ok"},
      {false, false, false, true, "G\x84nse\x7f", "Ganse\x7f"},
      {false, false, false, true, "x\xff", "x"},
      {false, false, false, false, "G\x84nse", "G\x84nse"},
  };
  for (const Case& c : cases) {
    g_settings.FilterPCB = c.pcb;
    g_settings.FilterANSI = c.ansi;
    g_settings.FilterPipe = c.pipe;
    EXPECT_EQ(FilterDescription(c.text, c.high, g_settings), c.result) << c.text;
  }
  // The last row of the table left this switch off.
  g_settings.FilterPCB = true;
  EXPECT_EQ(FilterDescription(std::string(300, 'x') + "@X0F", false, g_settings), std::string(255, 'x'));
  g_settings = saved;
}

}  // namespace
