/*
 * Writes parsed listings out again and checks that reading them back gives the same entries. One
 * test does this in memory for the shared sample listings and goes a second round to show that the
 * written form no longer changes. The other saves a small listing to disk in five layouts and
 * three date formats. Trailing blanks of descriptions are trimmed before comparing, because they
 * do not survive being written and read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "tests/filesbbs/fb_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/listing_files.h"
#include "tests/support/screen_text.h"
#include "tests/support/shared_data.h"

namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no fixed order, and runs should take the listings in the
// same sequence.
std::vector<fs::path> Listings() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(SharedDataPath("filesbbs"))) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A wrapped description line keeps the blank it was cut after; read again from
// a written file that blank is trimmed like any trailing blank.
void TrimDescriptionLines(EntryList& list) {
  for (auto& e : list.entries) {
    // Text lines keep their trailing blanks when read, so trimming them here would hide a
    // difference.
    if (e->IsText()) continue;
    for (std::string& l : e->lines) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
    }
  }
}

// The ASSERT macros leave this function only; the calling test goes on after a failure here.
void ExpectWellFormed(const EntryList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const FileEntry& e = list[i];
    ASSERT_LE(e.name.size(), kMaxNameLength);
    ASSERT_LE(e.extension.size(), kMaxExtLength);
    ASSERT_LE(e.LineCount(), kMaxEntryLines);
    ASSERT_GE(e.LineCount(), 1);
    ASSERT_LT(e.downloadCounter, 100);
    for (const std::string& l : e.lines) {
      // Descriptions wrap at 45 characters, while text lines may run up to kMaxLineLength.
      ASSERT_LE(l.size(), e.IsText() ? kMaxLineLength : size_t{45});
    }
  }
}

TEST(RoundTrip, EveryRealListingReadsBackAsTheSameEntries) {
  SKIP_WITHOUT_SHARED_DATA("filesbbs");
  const std::vector<fs::path> files = Listings();
  ASSERT_GE(files.size(), 20u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    // Counters keep the layout recognisable; a plain blank keeps leading blanks.
    Settings settings;
    settings.WriteDLCounters = true;
    settings.FirstSpaceChar = ' ';
    const FilesBbsRules rules = FilesBbsRulesOf(settings);
    const std::string bytes = FileBytes(file);
    const FilesBbsLayout layout = DetectLayoutOfText(bytes);
    EntryList first;
    ParseFilesBbs(first, bytes, 0, layout, rules);
    ASSERT_GT(first.Count(), 0);
    ExpectWellFormed(first);

    const std::string written = FormatEntries(first, 0, first.Count() - 1, 0, layout, rules);
    EXPECT_EQ(DetectLayoutOfText(written), layout);
    EntryList second;
    ParseFilesBbs(second, written, 0, layout, rules);
    // Trimmed after writing, so that the writer is given the entries just as the parser left them.
    TrimDescriptionLines(first);
    EXPECT_EQ(Show(second), Show(first));

    // From then on writing and reading change nothing.
    const std::string again = FormatEntries(second, 0, second.Count() - 1, 0, layout, rules);
    EntryList third;
    ParseFilesBbs(third, again, 0, layout, rules);
    EXPECT_EQ(FormatEntries(third, 0, third.Count() - 1, 0, layout, rules), again);
  }
}

class DiskRoundTrip : public ScriptedScreenTest {};

TEST_F(DiskRoundTrip, EachLayoutAndDateFormat) {
  ScratchDir dir;
  g_settings.WriteDLCounters = true;
  const std::string source =
      " comment\r\n;second\r\n"
      "DUVDOS10.ZIP 29-07-97   123834 [07] Editor for FILES.BBS with a description\r\n"
      "+that runs on\r\n|  and on\r\n"
      "README.      01-02-03        5 x\r\n";
  EntryList original;
  ParseFilesBbs(original, source, 2, FilesBbsLayout::FDSE, FilesBbsRulesOf(g_settings));
  TrimDescriptionLines(original);
  for (int layout = 0; layout <= 4; ++layout) {
    for (uint8_t fmt = 0; fmt <= 2; ++fmt) {
      SCOPED_TRACE("layout " + std::to_string(layout) + ", date format " + std::to_string(fmt));
      const FilesBbsLayout l = LayoutFromNumber(layout);
      const std::string path = dir / "FILES.BBS";
      SaveFilesBbs(original, path, fmt, l, FilesBbsRulesOf(g_settings));
      // The saved file must still reveal its layout. The first file line of the source has both a
      // date and a size, so each of the five layouts can be recognised.
      EXPECT_EQ(DetectLayoutOfFile(path), l);
      EntryList back;
      ReadFilesBbs(back, path, fmt, l, FilesBbsRulesOf(g_settings));
      ASSERT_EQ(back.Count(), original.Count());
      for (int i = 0; i < back.Count(); ++i) {
        EXPECT_EQ(back[i].name, original[i].name);
        EXPECT_EQ(back[i].extension, original[i].extension);
        EXPECT_EQ(back[i].lines, original[i].lines);
        // These two layouts carry both date and size. The others drop one or both on writing, so
        // for them the check stops at names and descriptions.
        if (l == FilesBbsLayout::FDSE || l == FilesBbsLayout::FSDE) {
          EXPECT_EQ(Show(back[i]), Show(original[i]));
        }
      }
    }
  }
}

}  // namespace
