/*
 * Parses short byte strings as FILES.BBS listings and compares the entries, rendered by Show(),
 * with expected text. The table of fragments serves twice: it checks the in-memory parser against
 * written-out results, then its bytes go to disk, where the file loader and the stream reader must
 * agree with that parser. Other tests cover the layout guess, the code filters, the entry limit
 * and paths that cannot be read as a listing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/reader.h"
#include "tests/filesbbs/fb_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/listing_files.h"
#include "tests/support/scoped_settings.h"

namespace {

using namespace std::string_literals;
using L = FilesBbsLayout;

// One row of the parser table. The rows read a date as month-day-year with dateFormat 0,
// year-month-day with 1 and day-month-year with 2, while 3 leaves it at 0/0/0. The bytes are a
// std::string, not a C string, because one row holds a NUL.
struct Fragment {
  const char* what;
  std::string bytes;
  L layout;
  uint8_t dateFormat;
  std::string expected;  // Show() of the list
  bool filters = false;  // FilterPCB, FilterANSI, FilterPipe and FilterHighASCII on
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Both ends are included: "+L" from 2 to 61 gives sixty continuation lines, which together with
// the first line pass the limit of 60 by one.
std::string NumberedLines(std::string_view prefix, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += std::string(prefix) + std::to_string(i) + "\r\n";
  return out;
}

// Builds the expected side of NumberedLines(). The caller leaves out the marker and stops at the
// last kept line, so "+L" from 2 to 61 is matched by "L" from 2 to 60.
std::string Bracketed(std::string_view prefix, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "<" + std::string(prefix) + std::to_string(i) + ">";
  return out;
}

// The blank in last place fixes where wrapping cuts. At a width of 45, four copies fill 40
// characters and the fifth would end at 50, so the cut falls after 40; at a width of 79 it falls
// after 70, as eight copies need 80.
const std::string k9 = "abcdefghi ";  // ten characters, blank last

// Several rows turn on exact lengths. Ten copies of k9 wrap to 40, 40 and 19 characters, the last
// line being short because its trailing blank is trimmed. In the 255-character row the semicolon
// counts, so 254 x remain and give 79 + 79 + 79 + 17. Hex escapes swallow the hex digits after
// them, which is why some literals are split.
std::vector<Fragment> Fragments() {
  return {
      {"plain line with counter", "DUVDOS10.ZIP [00] Editor for FILES.BBS\r\n", L::FE, 2,
       "DUVDOS10.ZIP c=0 s=0 d=0/0/0 f=0 <Editor for FILES.BBS>"},
      {"date then size, day-month-year", "DUVDOS10.ZIP 29-07-97 123834 [00] Editor for FILES.BBS\r\n",
       L::FDSE, 2, "DUVDOS10.ZIP c=0 s=123834 d=29/7/97 f=2 <Editor for FILES.BBS>"},
      {"size then date, month-day-year", "DUVDOS10.ZIP   123834 07-29-97 [12] Editor\r\n", L::FSDE, 0,
       "DUVDOS10.ZIP c=12 s=123834 d=29/7/97 f=2 <Editor>"},
      {"size only", "DUVDOS10.ZIP   123834 [00] Editor\r\n", L::FSE, 0,
       "DUVDOS10.ZIP c=0 s=123834 d=0/0/0 f=0 <Editor>"},
      {"date only, year-month-day", "DUVDOS10.ZIP 97/07/29 [03] Editor\r\n", L::FDE, 1,
       "DUVDOS10.ZIP c=3 s=0 d=29/7/97 f=0 <Editor>"},
      {"unknown area date format takes no date", "A.ZIP        29-07-97 x\r\n", L::FDE, 3,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <x>"},
      {"fields that are no numbers count as 0", "A.ZIP        4,318 x\r\nB.ZIP        9999999999 y\r\n",
       L::FSE, 0, "A.ZIP c=0 s=0 d=0/0/0 f=0 <x>\nB.ZIP c=0 s=2147483647 d=0/0/0 f=0 <y>"},
      {"date groups that are no digits count as 0", "A.ZIP        2x-07-9 x\r\n", L::FDE, 2,
       "A.ZIP c=0 s=0 d=0/7/0 f=0 <x>"},
      {"counters keep two digits, junk is 0",
       "A.ZIP        [123] a\r\nB.ZIP        [5] b\r\nC.ZIP        [ab] c\r\nD.ZIP        [] d\r\n", L::FE, 0,
       "A.ZIP c=23 s=0 d=0/0/0 f=0 <a>\nB.ZIP c=5 s=0 d=0/0/0 f=0 <b>\n"
       "C.ZIP c=0 s=0 d=0/0/0 f=0 <c>\nD.ZIP c=0 s=0 d=0/0/0 f=0 <d>"},
      {"a counter padded inside its brackets is one counter",
       "2ALL.ZIP     [   0] CONVERT\r\nB.ZIP        [ 12 ]X\r\nC.ZIP        [ 7]\r\n", L::FE, 0,
       "2ALL.ZIP c=0 s=0 d=0/0/0 f=0 <CONVERT>\nB.ZIP c=12 s=0 d=0/0/0 f=0 <X>\n"
       "C.ZIP c=7 s=0 d=0/0/0 f=0 <>"},
      {"a lone '[' before anything but a padded number is no counter",
       "A.ZIP        [ ] X\r\nB.ZIP        [ 1 2] Y\r\nC.ZIP        [see 1999] Z\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <] X>\nB.ZIP c=0 s=0 d=0/0/0 f=0 <1 2] Y>\n"
       "C.ZIP c=0 s=0 d=0/0/0 f=0 <1999] Z>"},
      {"continuation markers and their blanks",
       "A.ZIP        first\r\n   | lone bar\r\n   +  plus keeps\r\n|glued\r\n+\r\n   |   \r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <first><lone bar><  plus keeps><glued><><>"},
      {"markers before any file line start a text entry", "+plus first\r\nA.ZIP        a\r\n", L::FE, 0,
       "TEXT <plus first>\nA.ZIP c=0 s=0 d=0/0/0 f=0 <a>"},
      {"comment lines form one text entry; first character dropped",
       " CP/M CDROM\r\n;semi\r\n\r\n  two blanks\r\n+in text\r\nA.ZIP        a\r\n", L::FE, 0,
       "TEXT <CP/M CDROM><semi><>< two blanks><in text>\nA.ZIP c=0 s=0 d=0/0/0 f=0 <a>"},
      {"text between entries ends the continuation",
       "A.ZIP        a\r\n indented\r\n+not a continuation\r\nB.ZIP        b\r\n|cont\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <a>\nTEXT <indented><not a continuation>\n"
       "B.ZIP c=0 s=0 d=0/0/0 f=0 <b><cont>"},
      {"empty description still gives one line", "A.ZIP       \r\nB.ZIP\r\n", L::FDSE, 2,
       "A.ZIP c=0 s=0 d=0/0/0 f=2 <>\nB.ZIP c=0 s=0 d=0/0/0 f=2 <>"},
      {"description wraps after a blank at 45", "A.ZIP        " + Repeat(k9, 10) + "\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <" + Repeat(k9, 4) + "><" + Repeat(k9, 4) + "><" + Repeat(k9, 1) +
           "abcdefghi>"},
      {"description without blanks wraps at 45; a blank after the cut stays",
       "A.ZIP        " + std::string(50, 'x') + "\r\n+ " + std::string(50, 'w') + "\r\nB.ZIP        " +
           std::string(45, 'y') + " z\r\n",
       L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <" + std::string(45, 'x') + "><xxxxx>< " + std::string(44, 'w') +
           "><wwwwww>\n"
           "B.ZIP c=0 s=0 d=0/0/0 f=0 <" +
           std::string(45, 'y') + ">< z>"},
      {"at most 60 description lines, the next entry starts normally",
       "A.ZIP        L1\r\n" + NumberedLines("+L", 2, 61) + "B.ZIP        b\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <L1>" + Bracketed("L", 2, 60) + "\nB.ZIP c=0 s=0 d=0/0/0 f=0 <b>"},
      {"wrapped rest beyond the 60th line is dropped",
       "A.ZIP        L1\r\n" + NumberedLines("+L", 2, 59) + "+" + Repeat(k9, 10) + "\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <L1>" + Bracketed("L", 2, 59) + "<" + Repeat(k9, 4) + ">"},
      {"text lines wrap at 79", ";" + Repeat(k9, 9) + "\r\n", L::FE, 0,
       "TEXT <" + Repeat(k9, 7) + "><" + Repeat(k9, 2) + ">"},
      {"at most 60 text lines until the next file line", NumberedLines(";T", 1, 62) + "A.ZIP        a\r\n",
       L::FE, 0, "TEXT " + Bracketed("T", 1, 60) + "\nA.ZIP c=0 s=0 d=0/0/0 f=0 <a>"},
      {"names: no dot, lower case, long, short with early description",
       "README       r\r\n386.doc      d\r\nTEMPERATURE_SYSTEM.INO t\r\nA.B desc here\r\n", L::FE, 0,
       "README. c=0 s=0 d=0/0/0 f=0 <r>\n386.DOC c=0 s=0 d=0/0/0 f=0 <d>\n"
       "TEMPERAT. c=0 s=0 d=0/0/0 f=0 <YSTEM.INO t>\nA.B D c=0 s=0 d=0/0/0 f=0 <>"},
      {"LF line ends, Ctrl-Z ends the file",
       "A.ZIP        a\nB.ZIP        b\r\n\x1A"
       "C.ZIP        c\r\n",
       L::FE, 0, "A.ZIP c=0 s=0 d=0/0/0 f=0 <a>\nB.ZIP c=0 s=0 d=0/0/0 f=0 <b>"},
      {"a line keeps its first 255 characters", ";" + std::string(300, 'x') + "\r\n", L::FE, 0,
       "TEXT <" + std::string(79, 'x') + "><" + std::string(79, 'x') + "><" + std::string(79, 'x') + "><" +
           std::string(17, 'x') + ">"},
      {"control bytes 0-7 vanish, tab and high ASCII stay",
       "A.ZIP        a\0b\r\n+b\x07"
       "c\tD\xE1\r\n\tlead\r\n"s,
       L::FE, 0, "A.ZIP c=0 s=0 d=0/0/0 f=0 <ab><bc\tD\xE1>\nTEXT <lead>"},
      {"colour codes stay with the filter off", "A.ZIP        @X0FHello\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <@X0FHello>"},
      {"colour codes, ANSI, pipe codes and high ASCII go with the filters on",
       "A.ZIP        @X0FHello\r\n+\x1B[1;33mRed\r\n+|cBlue\r\n+\xE1\r\n;@X1Ftext\r\n", L::FE, 0,
       "A.ZIP c=0 s=0 d=0/0/0 f=0 <Hello><Red><Blue><b>\nTEXT <text>", true},
      {"empty file", "", L::FE, 0, ""},
      {"one empty line", "\r\n", L::FE, 0, "TEXT <>"},
  };
}

class ReaderTest : public ::testing::Test {
 protected:
  ScopedSettings settings_;  // default settings for each test
};

TEST_F(ReaderTest, FragmentsGiveTheirEntries) {
  for (const Fragment& f : Fragments()) {
    SCOPED_TRACE(f.what);
    // Set on each pass, on or off, because g_settings outlives the loop step and a row with
    // filters would otherwise change the rows after it.
    g_settings.FilterPCB = g_settings.FilterANSI = g_settings.FilterPipe = g_settings.FilterHighASCII =
        f.filters;
    // The table is indexed from character 127, so 0xE1 (225) lands at entry 98. It is set for
    // unfiltered rows too, where the byte must still come through unchanged.
    g_settings.HighAsciiTable[0xE1 - 127] = 'b';
    EntryList list;
    // A stale count, to show that parsing resets it to 0.
    list.taggedCount = 7;
    ParseFilesBbs(list, f.bytes, f.dateFormat, f.layout, FilesBbsRulesOf(g_settings));
    EXPECT_EQ(Show(list), f.expected);
    EXPECT_EQ(list.taggedCount, 0);
    EXPECT_FALSE(list.Truncated());
  }
}

// Each switch removes its own codes and nothing else.
TEST_F(ReaderTest, EachFilterAlone) {
  // One code of each kind, set among the letters A, B and C, so a filter that takes too much or
  // too little shows in the result.
  const std::string line = "@X0FA\x1B[1mB|cC\xE1";
  struct Case {
    const char* what;
    bool Settings::*filter;
    std::string expected;
  } cases[] = {
      {"colour codes", &Settings::FilterPCB, "A\x1B[1mB|cC\xE1"},
      {"ANSI sequences", &Settings::FilterANSI, "@X0FAB|cC\xE1"},
      {"pipe codes", &Settings::FilterPipe, "@X0FA\x1B[1mBC\xE1"},
      {"high ASCII", &Settings::FilterHighASCII, "@X0FA\x1B[1mB|cCb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object per case keeps the switches of earlier cases out; g_settings plays no part
    // here.
    Settings settings;
    settings.HighAsciiTable[0xE1 - 127] = 'b';
    settings.*c.filter = true;
    EntryList list;
    // The same text goes in twice, as a description and after ';' as a text line, since filtering
    // has to work on both kinds of entry.
    ParseFilesBbs(list, "A.ZIP        " + line + "\r\n;" + line + "\r\n", 0, L::FE,
                  FilesBbsRulesOf(settings));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].lines, std::vector<std::string>{c.expected});
    EXPECT_EQ(list[1].lines, std::vector<std::string>{c.expected});
  }
}

// The first token after the name is classed as date, number or neither, and the second one refines
// the result. A date needs '-', '/' or '.' between its groups, so "12345678 29-07-97" is a number,
// then a date, and gives FSDE. Comment and continuation lines are passed over, but a file line
// without fields settles the matter: "X.ZIP" followed by "Y.ZIP 12 x" stays FE.
TEST_F(ReaderTest, LayoutDetection) {
  struct Case {
    const char* what;
    std::string bytes;
    L layout;
  } cases[] = {
      {"empty file", "", L::FE},
      {"only comments and continuations", " comment\r\n;x\r\n+y\r\n|z\r\n\r\n", L::FE},
      {"number then a word: the year is a size", " comment\r\nFOO.ZIP      1994 Tool\r\n", L::FSE},
      {"date then counter", "X.ZIP        29-07-97 [03] text\r\n", L::FDE},
      {"size then date", "X.ZIP        123834 29-07-97 text\r\n", L::FSDE},
      {"date then size", "X.ZIP        29/07/97 123834 text\r\n", L::FDSE},
      {"date then neither", "X.ZIP        29.07.97 - text\r\n", L::FDE},
      {"date alone", "X.ZIP        29-07-97\r\n", L::FDE},
      {"number then neither", "X.ZIP        123 4,5 text\r\n", L::FSE},
      {"number alone", "X.ZIP        123\r\n", L::FSE},
      {"eight digits are a number, not a date", "X.ZIP        12345678 29-07-97\r\n", L::FSDE},
      {"counter first", "X.ZIP        [00] 29-07-97 12\r\n", L::FE},
      {"letter first", "X.ZIP        Tool 12\r\n", L::FE},
      {"other first", "X.ZIP        -5 12\r\n", L::FE},
      {"nothing after the name", "X.ZIP\r\nY.ZIP 12 x\r\n", L::FE},
      {"date with a bad separator", "X.ZIP        29_07_97 12\r\n", L::FE},
      {"only the first file line decides", "A.ZIP        12 x\r\nB.ZIP        Tool\r\n", L::FSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DetectLayoutOfText(c.bytes), c.layout);
  }
}

TEST_F(ReaderTest, MissingFileGivesLayoutZeroAndEmptyList) {
  ScratchDir dir;
  EntryList list;
  // Starts with an entry, so that an empty list afterwards proves that the failed load cleared it.
  list.entries.push_back(std::make_unique<FileEntry>());
  FileCfgRecord area;
  area.listPath = dir / "NONE.BBS";
  // Starts away from FE for the same reason: the failed load has to write the layout.
  L layout = L::FSE;
  EXPECT_FALSE(LoadFilesBbs(list, area, layout, FilesBbsRulesOf(g_settings)));
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(layout, L::FE);
  EXPECT_EQ(DetectLayoutOfFile(dir / "NONE.BBS"), L::FE);
}

TEST_F(ReaderTest, ReadsFromDiskThroughTheAreaRecord) {
  ScratchDir dir;
  WriteFileBytes(dir.path() / "FILES.BBS", " head\r\nA.ZIP        29-07-97 12 a\r\n");
  FileCfgRecord area;
  area.listPath = dir / "FILES.BBS";
  area.dateFormat = 2;
  const L layout = DetectLayout(area);
  EXPECT_EQ(layout, L::FDSE);
  EntryList list;
  ReadFilesBbs(list, area.listPath, area.dateFormat, layout, FilesBbsRulesOf(g_settings));
  EXPECT_EQ(Show(list), "TEXT <head>\nA.ZIP c=0 s=12 d=29/7/97 f=2 <a>");
}

TEST_F(ReaderTest, KeepsFiveThousandEntriesAndCountsTheRest) {
  // The header is an entry as well, so the bytes hold kMaxEntries + 3 entries: the text, then F0
  // to F5001. With room for 5000, the last one kept is F4998, and F4999, F5000 and F5001 are
  // dropped.
  std::string bytes = " header\r\n";
  for (int i = 0; i < kMaxEntries + 2; ++i) bytes += "F" + std::to_string(i) + ".ZIP d\r\n";
  EntryList list;
  ParseFilesBbs(list, bytes, 0, L::FE, FilesBbsRulesOf(g_settings));
  ASSERT_EQ(list.Count(), kMaxEntries);
  EXPECT_EQ(list.droppedEntries, 3);
  EXPECT_TRUE(list.Truncated());
  EXPECT_EQ(list[kMaxEntries - 1].name, "F4998");

  EntryList all;
  ParseFilesBbs(all, bytes, 0, L::FE, FilesBbsRulesOf(g_settings), kNoEntryLimit);
  EXPECT_EQ(all.Count(), kMaxEntries + 3);
  EXPECT_EQ(all.droppedEntries, 0);
  EXPECT_EQ(all[all.Count() - 1].name, "F5001");
}

// The file is read a block at a time; what it gives must be what the same
// bytes give in memory, wherever lines, CRs and the end mark fall.
TEST_F(ReaderTest, FileReadersGiveWhatTheBytesGive) {
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const Fragment& f : Fragments()) inputs.emplace_back(f.what, f.bytes);
  // 65,516 characters. In the row with lines across blocks, the second long line starts at offset
  // 65,528 and so crosses 65,536. Two such strings back to back put the end mark at offset
  // 131,032, still inside the second 64 KiB.
  const std::string block(64 * 1024 - 20, 'x');  // lines that cross the reader's blocks
  // 313 characters, so the reader has to cut the line at 255 and still find the line end behind
  // the cut.
  const std::string longLine = "LONG.ZIP     " + std::string(300, 'd');
  // In the first row the name field and 241 letters make 254 characters, so the first CR is number
  // 255 and belongs to the line, while the CR LF after it ends the line.
  inputs.insert(
      inputs.end(),
      {
          {"a CR kept as character 255", "A.ZIP        " + std::string(241, 'a') + "\r\r\nB.ZIP b\r\n"},
          {"CR after a cut line", longLine + "\r\n" + longLine + "\r"},
          {"no last line end", "A.ZIP a\r\n+more"},
          {"end mark inside a line", "A.ZIP a\r\nB.ZIP b\x1A after\r\nC.ZIP c\r\n"},
          {"end mark at a line start",
           "A.ZIP a\r\n\x1A"
           "B.ZIP b\r\n"},
          {"empty lines only", "\r\n\n\r\n"},
          {"lines across blocks", " " + block + "\r\nA.ZIP a\r\n" + block + "\r\n" + longLine + "\n"},
          {"end mark in the second block", block + block +
                                               "\x1A"
                                               "A.ZIP a\r\n"},
          {"empty", ""},
      });
  ScratchDir dir;
  for (const auto& [what, bytes] : inputs) {
    SCOPED_TRACE(what);
    WriteFileBytes(dir.path() / "FILES.BBS", bytes);
    FileCfgRecord area;
    area.listPath = dir / "FILES.BBS";
    // Used for the fragments too, whatever their own row says: the reference is parsed with the
    // same value, and agreement is what counts.
    area.dateFormat = 2;
    const L layout = DetectLayoutOfText(bytes);
    EntryList expected;
    ParseFilesBbs(expected, bytes, area.dateFormat, layout, FilesBbsRulesOf(g_settings));

    EntryList loaded;
    L loadedLayout = L::FDSE;
    EXPECT_TRUE(LoadFilesBbs(loaded, area, loadedLayout, FilesBbsRulesOf(g_settings)));
    EXPECT_EQ(loadedLayout, layout);
    EXPECT_EQ(Show(loaded), Show(expected));
    EXPECT_EQ(DetectLayout(area), layout);

    // The stream finds the layout itself during Open(), then hands the entries to the callback one
    // by one instead of building a list.
    FilesBbsStream stream;
    ASSERT_TRUE(stream.Open(area.listPath, area.dateFormat, FilesBbsRulesOf(g_settings)));
    EXPECT_EQ(stream.Layout(), layout);
    EntryList streamed;
    stream.ForEach([&](FileEntry& e) { streamed.entries.push_back(std::make_unique<FileEntry>(e)); });
    EXPECT_EQ(Show(streamed), Show(expected));
  }
}

// A FIFO or a device named as FILES.BBS opens at once and reads as no file:
// the edit area and the compilers never wait for a writer that never comes.
TEST_F(ReaderTest, NonRegularFilesBbsIsRefusedAtOnce) {
  ScratchDir dir;
  // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the test.
  const std::string fifo = dir / "FILES.BBS";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // /dev/zero covers the other danger: it opens without waiting but has no end, so reading up to
  // the end of the file would not finish.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    FileCfgRecord area;
    area.listPath = path;
    EntryList list;
    L layout = L::FSE;
    EXPECT_FALSE(LoadFilesBbs(list, area, layout, FilesBbsRulesOf(g_settings)));
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(layout, L::FE);
    FilesBbsStream stream;
    EXPECT_FALSE(stream.Open(path, 0, FilesBbsRulesOf(g_settings)));
    // The reason is checked as well, so that this refusal is told apart from other failures to
    // open.
    EXPECT_EQ(stream.OpenError(), plat::kNotRegularFile);
  }
}

}  // namespace
