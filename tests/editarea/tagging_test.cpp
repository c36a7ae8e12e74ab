// Tagging, the Select dialog, locate and find, and the tagged-entries report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/tagging.h"
#include "duv/state.h"
#include "platform/dosfs.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/screen_text.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// An entry whose status is known already (no directory behind it).
FileEntry Entry(const std::string& file, uint8_t flags, int32_t size = 0, int day = 0, int month = 0,
                int year = 0, int counter = 0, std::vector<std::string> lines = {}) {
  FileEntry e;
  const size_t dot = file.find('.');
  e.name = file.substr(0, dot);
  e.extension = dot == std::string::npos ? "" : file.substr(dot + 1);
  e.flags = flags;
  e.size = size;
  e.day = static_cast<uint8_t>(day);
  e.month = static_cast<uint8_t>(month);
  e.year = static_cast<uint8_t>(year);
  e.downloadCounter = static_cast<uint8_t>(counter);
  e.lines = std::move(lines);
  return e;
}

FileEntry TextEntry(std::vector<std::string> lines) {
  FileEntry e = Entry("", kEntryText);
  e.lines = std::move(lines);
  return e;
}

void Fill(EntryList& list, std::vector<FileEntry> entries) {
  list.entries.clear();
  list.taggedCount = 0;
  for (FileEntry& e : entries) {
    if (e.IsTagged()) ++list.taggedCount;
    list.entries.push_back(std::make_unique<FileEntry>(std::move(e)));
  }
}

// Names of the tagged entries ("text" for a text entry).
Names Tagged(const EntryList& list) {
  Names out;
  for (const auto& e : list.entries)
    if (e->IsTagged()) out.push_back(e->IsText() ? "text" : e->FileName());
  return out;
}

// The text inside a framed window's row, from column 10.
std::string Inside(int row) {
  std::string t = ScreenText(10, row, 64);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

constexpr uint8_t P = kEntryPresent, M = kEntryMissing;

// A small area: two present files in different years, a missing one, a text
// entry, a file already tagged.
std::vector<FileEntry> Table() {
  return {
      Entry("OLD.ZIP", P, 1000, 15, 6, 98, 3, {"An old zip tool"}),
      Entry("NEW.ARJ", P, 250000, 1, 2, 24, 12, {"New arj"}),
      Entry("GONE.ZIP", M, 0, 0, 0, 0, 0, {"missing zip"}),
      TextEntry({"Section: ZIP tools"}),
      Entry("MID.LZH", P | kEntryTagged, 5000, 15, 6, 98, 0, {"tagged already"}),
  };
}

TEST(TagMatchingTest, EachCriterionOnATableOfEntries) {
  struct Case {
    const char* what;
    SelectCriterion c;
    Names tagged;  // MID.LZH was tagged before
  };
  auto Date = [](SelectBy by, int d, int m, int y) {
    SelectCriterion c;
    c.by = by;
    c.day = d;
    c.month = m;
    c.year = y;
    return c;
  };
  auto Num = [](SelectBy by, int32_t n) {
    SelectCriterion c;
    c.by = by;
    c.number = n;
    return c;
  };
  const Case cases[] = {
      {"name, never a text entry", {SelectBy::Name, "*.ZIP", 0, 0, 0, 0}, {"OLD.ZIP", "GONE.ZIP", "MID.LZH"}},
      {"date on", Date(SelectBy::DateOn, 15, 6, 98), {"OLD.ZIP", "MID.LZH"}},
      {"before: 20xx years are later than 19xx", Date(SelectBy::DateBefore, 1, 1, 5), {"OLD.ZIP", "MID.LZH"}},
      {"after: present files only", Date(SelectBy::DateAfter, 16, 6, 98), {"NEW.ARJ", "MID.LZH"}},
      {"counter =", Num(SelectBy::CounterEqual, 0), {"GONE.ZIP", "MID.LZH"}},
      {"counter <", Num(SelectBy::CounterBelow, 4), {"OLD.ZIP", "GONE.ZIP", "MID.LZH"}},
      {"counter >", Num(SelectBy::CounterAbove, 3), {"NEW.ARJ", "MID.LZH"}},
      {"size =", Num(SelectBy::SizeEqual, 1000), {"OLD.ZIP", "MID.LZH"}},
      {"size <", Num(SelectBy::SizeBelow, 1000), {"GONE.ZIP", "MID.LZH"}},
      {"size >", Num(SelectBy::SizeAbove, 4999), {"NEW.ARJ", "MID.LZH"}},
      {"description, text entries too",
       {SelectBy::Description, "ZIP", 0, 0, 0, 0},
       {"OLD.ZIP", "GONE.ZIP", "text", "MID.LZH"}},
      {"missing", {SelectBy::Missing, "", 0, 0, 0, 0}, {"GONE.ZIP", "MID.LZH"}},
      {"text", {SelectBy::Text, "", 0, 0, 0, 0}, {"text", "MID.LZH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryList list;
    Fill(list, Table());
    const int added = TagMatching(list, c.c, FileCfgRecord{}, FilesBbsLayout::FDSE);
    Names expected = c.tagged;
    EXPECT_EQ(Tagged(list), expected);
    // The count rises by the newly tagged entries only.
    EXPECT_EQ(list.taggedCount, static_cast<int>(expected.size()));
    EXPECT_EQ(added, static_cast<int>(expected.size()) - 1);
  }
}

TEST(TaggedTotalsTest, SixtyFourBitTotalAndCounts) {
  EntryList list;
  Fill(list, {
                 Entry("BIG1.ISO", P | kEntryTagged, 2000000000, 1, 1, 20, 10),
                 Entry("BIG2.ISO", P | kEntryTagged, 2000000000, 1, 1, 20, 5),
                 Entry("GONE.ZIP", M | kEntryTagged, 0, 0, 0, 0, 7),
                 Entry("NOTME.ZIP", P, 5, 1, 1, 20, 99),
                 TextEntry({"tagged text"}),
             });
  list[4].flags |= kEntryTagged;
  list.taggedCount = 4;
  const TaggedTotals t = CountTagged(list, FileCfgRecord{}, FilesBbsLayout::FDSE);
  EXPECT_EQ(t.tagged, 4);
  EXPECT_EQ(t.Files(), 3);
  EXPECT_EQ(t.textEntries, 1);
  EXPECT_EQ(t.missing, 1);
  EXPECT_EQ(t.bytes, 4000000000LL);
  EXPECT_EQ(t.downloads, 22);
}

// ---- The commands on a state, with their dialogs --------------------------------------

class TaggingTest : public ScriptedScreenTest {
 protected:
  void SetUp() override {
    ScriptedScreenTest::SetUp();
    g_settings.BeepNormal = true;
    g_settings.CommaChar = ',';
    g_state.searchText.clear();
    s.layout = FilesBbsLayout::FDSE;
  }
  // Runs the operation with the keys; they must all be used.
  void Run(void (*op)(EditAreaState&), const std::string& keys) {
    sb->Push(keys);
    ASSERT_NO_THROW(op(s)) << keys;
    EXPECT_TRUE(sb->keys.empty()) << keys;
  }
  int Beeps() const {
    int n = 0;
    for (auto [hz, ms] : sb->tones) n += hz == 440;
    return n;
  }
  EditAreaState s;
};

TEST_F(TaggingTest, SingleKeysKeepTheCount) {
  Fill(s.list, Table());
  InvertTags(s);
  EXPECT_EQ(Tagged(s.list), (Names{"OLD.ZIP", "NEW.ARJ", "GONE.ZIP", "text"}));
  EXPECT_EQ(s.list.taggedCount, 4);
  TagAll(s);
  EXPECT_EQ(s.list.taggedCount, 5);
  UntagAll(s);
  EXPECT_EQ(Tagged(s.list), Names{});
  EXPECT_EQ(s.list.taggedCount, 0);
  // Space on the last entry toggles it and stays there.
  s.cursor.current = 4;
  ToggleTagAndMoveDown(s);
  EXPECT_EQ(s.cursor.current, 4);
  EXPECT_EQ(s.list.taggedCount, 1);
}

TEST_F(TaggingTest, SelectDialogOptionsAndQuestions) {
  struct Case {
    const char* keys;
    Names tagged;
  };
  g_settings.DateFormat = 0;
  const Case cases[] = {
      {"N 'old.*' ENTER", {"OLD.ZIP", "MID.LZH"}},  // the wildcard is upper-cased
      {"n ESC", {"MID.LZH"}},
      {"N ENTER", {"MID.LZH"}},  // an empty answer selects nothing
      {"D < '1.1.05' ENTER", {"OLD.ZIP", "MID.LZH"}},
      {"D = '15/6-98' ENTER", {"OLD.ZIP", "MID.LZH"}},
      {"D > '1.6.1998' ENTER", {"OLD.ZIP", "NEW.ARJ", "MID.LZH"}},  // a year typed in full
      {"D = '32.1.98' ENTER", {"MID.LZH"}},                         // an invalid day ends the dialog
      {"D = '1.13.98' ENTER", {"MID.LZH"}},
      {"D ENTER", {"MID.LZH"}},
      {"C > '3' ENTER", {"NEW.ARJ", "MID.LZH"}},
      {"C = 'x' ENTER", {"GONE.ZIP", "MID.LZH"}},       // not a number: 0
      {"S < 'ab1000' ENTER", {"GONE.ZIP", "MID.LZH"}},  // digits only
      {"S ESC", {"MID.LZH"}},
      {"E 'arj' ENTER", {"NEW.ARJ", "MID.LZH"}},
      {"M", {"GONE.ZIP", "MID.LZH"}},
      {"t", {"text", "MID.LZH"}},
      {"U", {}},
      {"ESC", {"MID.LZH"}},
      {"ENTER", {"MID.LZH"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Fill(s.list, Table());
    Run(SelectEntries, c.keys);
    EXPECT_EQ(Tagged(s.list), c.tagged);
    EXPECT_EQ(s.list.taggedCount, static_cast<int>(c.tagged.size()));
  }
  EXPECT_EQ(g_state.searchText, "ARJ");  // E keeps its answer for the next search
}

TEST_F(TaggingTest, SelectDialogScreen) {
  Fill(s.list, Table());
  sb->Push("");
  EXPECT_THROW(SelectEntries(s), plat::ScriptExhausted);
  EXPECT_EQ(ScreenText(8, 6, 16), "\xDD Select entries");
  EXPECT_EQ(CharAt(8, 7), 0xDA);
  EXPECT_EQ(CharAt(8, 19), 0xC0);
  EXPECT_EQ(ScreenText(10, 8, 11), "\xDDN\xDE on name");
  EXPECT_EQ(AttrAt(11, 8), 0x70);
  EXPECT_EQ(AttrAt(17, 8), 0x0B);  // the hotkey letter
  EXPECT_EQ(AttrAt(18, 8), 0x03);
  EXPECT_EQ(ScreenText(10, 11, 23),
            "\xDD"
            "C\xDE on download counter");
  EXPECT_EQ(ScreenText(10, 14, 19), "\xDDM\xDE Missing entries");
  EXPECT_EQ(ScreenText(10, 18, 11),
            "\xDD"
            "ESC\xDE Abort");

  // D: the comparisons, then the date question; the busy line while selecting.
  sb->keys.clear();
  sb->Push("D <");
  EXPECT_THROW(SelectEntries(s), plat::ScriptExhausted);
  EXPECT_EQ(ScreenText(10, 8, 20), std::string(20, ' '));  // the options are gone
  EXPECT_EQ(ScreenText(10, 9, 6), "Select");
  EXPECT_EQ(ScreenText(10, 12, 10), "\xDD<\xDE before");
  EXPECT_EQ(ScreenText(10, 15, 15), "comparison date");
  EXPECT_EQ(ScreenText(10, 17, 17), "Comparison date :");
  sb->keys.clear();
  sb->Push("D < '1.1.99' ENTER");
  SelectEntries(s);
  EXPECT_EQ(ScreenText(1, 1, 21), "\xDD Selecting files... ");
  EXPECT_EQ(AttrAt(3, 1), 0x4F);
}

// A never-drawn area: the criteria that need the status check it from the
// directory first.
TEST_F(EditAreaTest, SelectChecksUnseenEntriesFromTheDirectory) {
  std::vector<std::string> lines;
  fs::create_directories(FileDir());
  for (int i = 0; i < 40; ++i) {
    const std::string name = "F" + std::to_string(100 + i) + ".ZIP";
    lines.push_back(name + "     File " + std::to_string(i));
    if (i % 4 != 0) std::ofstream(fs::path(FileDir()) / name) << std::string(static_cast<size_t>(i), 'x');
  }
  MakeArea(lines);
  EditAreaState st;
  FilesBbsLayout layout = FilesBbsLayout::FE;
  const FileCfgRecord area = *ReadFileCfgRecord(FileCfgPath(), AreaAt(0).recordNumber);
  ASSERT_TRUE(LoadFilesBbs(st.list, area, layout, FilesBbsRulesOf(g_settings)));
  SelectCriterion c;
  c.by = SelectBy::Missing;
  EXPECT_EQ(TagMatching(st.list, c, area, layout), 10);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(st.list[i].IsTagged(), i % 4 == 0) << i;
  c.by = SelectBy::SizeAbove;
  c.number = 37;
  EXPECT_EQ(TagMatching(st.list, c, area, layout), 2);  // 38 and 39 bytes
}

TEST_F(TaggingTest, LocateAndFindMoveForwardOrBeep) {
  std::vector<FileEntry> entries;
  for (int i = 0; i < 30; ++i)
    entries.push_back(Entry("FILE" + std::to_string(i) + ".ZIP", P, 1, 1, 1, 1, 0, {"plain"}));
  entries[25].lines = {"has the Needle inside"};
  entries[3].name = "NEEDLE";
  Fill(s.list, std::move(entries));

  Run(LocateEntry, "'file2?.zip' ENTER");
  EXPECT_EQ(s.cursor.current, 20);
  EXPECT_EQ(s.cursor.top, 0);
  EXPECT_EQ(g_state.searchText, "FILE2?.ZIP");
  // The next question starts with the last answer: ENTER searches on.
  Run(LocateEntry, "END ENTER");
  EXPECT_EQ(s.cursor.current, 21);
  EXPECT_EQ(s.cursor.top, 21);
  s.cursor.current = 29;
  Run(LocateEntry, "ENTER");  // nothing after the last entry; no wrap to the start
  EXPECT_EQ(s.cursor.current, 29);
  EXPECT_EQ(Beeps(), 1);
  Run(LocateEntry, "ESC");
  EXPECT_EQ(Beeps(), 1);

  s.cursor.current = s.cursor.top = 0;
  Run(FindText, "'needle' ENTER");  // the name, as stored
  EXPECT_EQ(s.cursor.current, 3);
  Run(FindText, "END ENTER");  // the description, case aside
  EXPECT_EQ(s.cursor.current, 25);
  EXPECT_EQ(s.cursor.top, 21);
  Run(FindText, "END ENTER");
  EXPECT_EQ(s.cursor.current, 25);
  EXPECT_EQ(Beeps(), 2);
  // The prompt on row 25 with the shared text in its field.
  sb->Push("");
  EXPECT_THROW(FindText(s), plat::ScriptExhausted);
  EXPECT_EQ(ScreenText(1, 25, 45), "Text to look for in filename or description :");
  EXPECT_EQ(ScreenText(47, 25, 6), "NEEDLE");
}

TEST_F(TaggingTest, TaggedReportRows) {
  Fill(s.list, {
                   Entry("BIG1.ISO", P | kEntryTagged, 2000000000, 1, 1, 20, 10),
                   Entry("BIG2.ISO", P | kEntryTagged, 2000000000, 1, 1, 20, 5),
                   Entry("GONE.ZIP", M | kEntryTagged, 0, 0, 0, 0, 7),
                   TextEntry({"t"}),
               });
  s.list[3].flags |= kEntryTagged;
  s.list.taggedCount = 4;
  sb->Push("");
  EXPECT_THROW(ShowTaggedInfo(s), plat::ScriptExhausted);
  EXPECT_EQ(ScreenText(8, 7, 21), "\xDD Tagged entries info");
  EXPECT_EQ(Inside(9), "4 entries tagged.");
  EXPECT_EQ(Inside(11), "3 files in 4,000,000,000 bytes.");
  EXPECT_EQ(AttrAt(21, 11), 0x0D);
  EXPECT_EQ(Inside(12), "22 downloads, average 7.33 downloads per file.");
  EXPECT_EQ(Inside(14), "1 text entries.");
  EXPECT_EQ(Inside(16), "1 missing files.");
  EXPECT_EQ(AttrAt(10, 16), 0x0C);
  EXPECT_EQ(ScreenRow(25), "ENTER Continue");
  sb->keys.clear();
  Run(ShowTaggedInfo, "x ESC");  // ENTER or ESC ends it

  // Only text entries tagged: no files, no bytes, an average of 0.
  Fill(s.list, {TextEntry({"a"})});
  s.list[0].flags |= kEntryTagged;
  s.list.taggedCount = 1;
  Run(ShowTaggedInfo, "ENTER");
  EXPECT_EQ(Inside(11), "0 files in 0 bytes.");
  EXPECT_EQ(Inside(12), "0 downloads, average 0 downloads per file.");
}

// The keys of the edit-area screen reach the commands.
TEST_F(EditAreaTest, TaggingKeysOnTheScreen) {
  MakeArea({"ONE.ZIP      First", "TWO.ZIP      Second", "THREE.ZIP    Third"});
  ASSERT_FALSE(Run("* CTRL-U SPACE"));  // ONE tagged, cursor on TWO
  EXPECT_EQ(CharAt(1, 3), static_cast<uint8_t>(g_settings.EATagFlag));
  EXPECT_EQ(CharAt(1, 4), ' ');
  ASSERT_FALSE(Run("CTRL-A F5 S T"));  // nothing is a text entry
  EXPECT_EQ(ScreenText(79, 1, 1), " ");
  ASSERT_FALSE(Run("L 't*.*' ENTER"));
  EXPECT_EQ(HighlightedRow(), 4);
  ASSERT_FALSE(Run("F 'third' ENTER"));
  EXPECT_EQ(HighlightedRow(), 5);
  ASSERT_FALSE(Run("I"));  // nothing tagged: no report
  EXPECT_EQ(ScreenText(10, 7, 19), std::string(19, ' '));
  ASSERT_FALSE(Run("SPACE I"));
  EXPECT_EQ(ScreenText(10, 7, 19), "Tagged entries info");
}

}  // namespace
