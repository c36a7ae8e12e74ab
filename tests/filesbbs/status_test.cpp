/*
 * Checks how an entry is completed from the files on disk, how names and descriptions are
 * searched, and which files are ignored. The fixture builds a small area directory, and the status
 * tests compare entries with it by path, through an open directory handle and through an area
 * record. The layout decides which fields come from disk: what the listing carries stays, and the
 * rest is filled in, or cleared if the file is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "platform/dosfs.h"
#include "tests/filesbbs/fb_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_settings.h"

namespace {

namespace fs = std::filesystem;
using L = FilesBbsLayout;

// 5 March 2024, 10:20:30 as a packed DOS date-time.
constexpr uint32_t kStamp = ((2024u - 1980u) << 25) | (3u << 21) | (5u << 16) | (10u << 11) | (20u << 5) |
                            15u;

class StatusTest : public ::testing::Test {
 protected:
  ScopedSettings settings_;  // default settings for each test
  void SetUp() override {
    area_ = dir_ / "AREA";
    for (const char* name : {"PRESENT.ZIP", "NOEXT"}) {
      // 1234 bytes and 5 March 2024 differ from the values the layout test puts into its entries,
      // which shows where a field came from.
      WriteFileBytes(fs::path(area_) / name, std::string(1234, 'x'));
      ASSERT_TRUE(plat::SetFileDosTime((fs::path(area_) / name).string(), kStamp));
    }
    // A real file one level above the area: without it the cases with "..\OUTSIDE" and
    // "../OUTSIDE" would come out as missing for the wrong reason.
    WriteFileBytes(dir_.path() / "OUTSIDE.ZIP", "secret");
    // A directory with a file's name, to tell mere existence from being a regular file.
    fs::create_directories(fs::path(area_) / "SUBDIR.ZIP");
  }
  ScratchDir dir_;
  std::string area_;
};

TEST_F(StatusTest, FileStatusPerLayout) {
  struct Case {
    const char* what;
    const char* name;
    const char* ext;
    L layout;
    uint8_t flagsBefore;
    // The flag digit adds up 1 for tagged, 2 for present and 4 for missing, so f=3 is a tagged
    // file that exists and f=6 is one marked present before the check that found it missing.
    std::string expected;  // Show() without lines
  } cases[] = {
      {"FE takes size and date", "PRESENT", "ZIP", L::FE, 0, "PRESENT.ZIP c=0 s=1234 d=5/3/24 f=2 "},
      {"FSE takes the date only", "PRESENT", "ZIP", L::FSE, 0, "PRESENT.ZIP c=0 s=77 d=5/3/24 f=2 "},
      {"FDE takes the size only", "PRESENT", "ZIP", L::FDE, 0, "PRESENT.ZIP c=0 s=1234 d=9/9/99 f=2 "},
      {"FDSE takes neither", "PRESENT", "ZIP", L::FDSE, kEntryPresent, "PRESENT.ZIP c=0 s=77 d=9/9/99 f=2 "},
      {"tagged stays tagged", "PRESENT", "ZIP", L::FSDE, kEntryPresent | kEntryTagged,
       "PRESENT.ZIP c=0 s=77 d=9/9/99 f=3 "},
      {"no extension", "NOEXT", "", L::FE, 0, "NOEXT. c=0 s=1234 d=5/3/24 f=2 "},
      {"missing file keeps what the FILES.BBS carries, keeps present", "GONE", "ZIP", L::FDSE, kEntryPresent,
       "GONE.ZIP c=0 s=77 d=9/9/99 f=6 "},
      {"missing in FSE: listed size stays, date cleared", "GONE", "ZIP", L::FSE, 0,
       "GONE.ZIP c=0 s=77 d=0/0/0 f=4 "},
      {"missing in FDE: listed date stays, size cleared", "GONE", "ZIP", L::FDE, 0,
       "GONE.ZIP c=0 s=0 d=9/9/99 f=4 "},
      {"a directory is no file", "SUBDIR", "ZIP", L::FE, 0, "SUBDIR.ZIP c=0 s=0 d=0/0/0 f=4 "},
      {"a name cannot leave the directory", "..\\OUTSIDE", "ZIP", L::FE, 0,
       "..\\OUTSIDE.ZIP c=0 s=0 d=0/0/0 f=4 "},
      {"nor with a slash", "../OUTSIDE", "ZIP", L::FE, 0, "../OUTSIDE.ZIP c=0 s=0 d=0/0/0 f=4 "},
      {"nor as '..' itself", "..", "", L::FE, 0, "... c=0 s=0 d=0/0/0 f=4 "},
  };
  // Each case by the path and against the area's directory held open: the
  // two ways must agree.
  plat::DirHandle dir;
  ASSERT_TRUE(OpenAreaDirectory(dir, area_));
  for (const Case& c : cases) {
    for (bool open : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (open ? " (open directory)" : " (path)"));
      FileEntry e;
      e.name = c.name;
      e.extension = c.ext;
      // 77 bytes and 9/9/99 stand for what the listing says. In FSE the size 77 stays and the date
      // becomes 5/3/24; in FDE it is the other way round, with 1234 and 9/9/99.
      e.size = 77;
      e.day = e.month = e.year = 9;
      e.year = 99;
      e.flags = c.flagsBefore;
      if (open) CheckFileStatus(e, dir, c.layout);
      else CheckFileStatus(e, area_, c.layout);
      EXPECT_EQ(Show(e), c.expected);
      EXPECT_FALSE(e.NeedsStatusCheck());
    }
  }
}

// Names on the disk in another case, a file that appears while the directory
// is held open, and a directory that is not there.
TEST_F(StatusTest, OpenDirectoryFindsCaseAndLaterChanges) {
  WriteFileBytes(fs::path(area_) / "lower.zip", "12345");
  plat::DirHandle dir;
  ASSERT_TRUE(OpenAreaDirectory(dir, area_ + "/"));
  auto entry = [](const char* name) {
    FileEntry e;
    e.name = name;
    e.extension = "ZIP";
    return e;
  };
  FileEntry e = entry("LOWER");
  CheckFileStatus(e, dir, L::FE);
  EXPECT_EQ(e.size, 5);
  // Find() gives the name as the disk has it, which a caller needs on a file system that tells
  // case apart.
  EXPECT_EQ(dir.Find("LOWER.ZIP"), "lower.zip");

  FileEntry later = entry("LATER");
  WriteFileBytes(fs::path(area_) / "LATER.ZIP", "123");
  // The file was created after the directory was opened, so the handle is told to look again
  // before the check.
  dir.Refresh();
  CheckFileStatus(later, dir, L::FE);
  EXPECT_EQ(later.size, 3);
  EXPECT_FALSE(later.IsMissing());

  plat::DirHandle none;
  EXPECT_FALSE(OpenAreaDirectory(none, area_ + "/NOTHERE"));
  // PRESENT.ZIP exists in the area, but a handle that failed to open finds nothing, and the entry
  // becomes missing.
  FileEntry lost = entry("PRESENT");
  CheckFileStatus(lost, none, L::FE);
  EXPECT_TRUE(lost.IsMissing());
}

TEST_F(StatusTest, AreaPathWithTrailingBackslashAndRecord) {
  FileCfgRecord area;
  area.filePath = area_ + "/";
  FileEntry e;
  e.name = "PRESENT";
  e.extension = "ZIP";
  EXPECT_TRUE(e.NeedsStatusCheck());
  CheckFileStatus(e, area, L::FE);
  EXPECT_EQ(e.size, 1234);
}

TEST_F(StatusTest, FindEntryAndRelease) {
  EntryList list;
  auto add = [&](std::string name, std::string ext, uint8_t flags) {
    auto e = std::make_unique<FileEntry>();
    e->name = std::move(name);
    e->extension = std::move(ext);
    e->flags = flags;
    list.entries.push_back(std::move(e));
  };
  add("README", "", 0);
  add("", "", kEntryText);
  add("DUV", "ZIP", kEntryTagged);
  list.taggedCount = 1;
  EXPECT_TRUE(FindEntry(list, "DUV", "ZIP"));
  EXPECT_TRUE(FindEntry(list, "README", ""));
  // The text entry added above has an empty name and extension, so this pair finds it.
  EXPECT_TRUE(FindEntry(list, "", ""));
  EXPECT_FALSE(FindEntry(list, "duv", "zip"));
  EXPECT_FALSE(FindEntry(list, "DUV", ""));
  list.droppedEntries = 4;
  ReleaseEntries(list);
  EXPECT_EQ(list.Count(), 0);
  // The tag count survives the release, while the list no longer counts as truncated.
  EXPECT_EQ(list.taggedCount, 1);
  EXPECT_FALSE(list.Truncated());
  EXPECT_FALSE(FindEntry(list, "", ""));
}

TEST_F(StatusTest, IgnoredFilesFollowTheStoredPatterns) {
  g_settings.IgnoreFile[0] = "FILES.*";
  g_settings.IgnoreFile[1] = "*.bak";
  g_settings.IgnoreFile[2] = "*.TMP";
  g_settings.IgnoreFile[3] = "DESCRIPT.ION";  // beyond the count: not in use
  g_settings.IgnoreFileCount = 3;
  struct Case {
    const char* name;
    bool ignored;
  } cases[] = {{"FILES.BBS", true},     {"OLD.BAK", false},  // a lower-case pattern matches nothing
               {"DESCRIPT.ION", false}, {"DUV.ZIP", false}, {"X.TMP", true}, {"TMP", true}, {"FILES", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsIgnoredFile(FilesBbsRulesOf(g_settings), c.name), c.ignored) << c.name;
  // The patterns are still stored; a count of 0 alone switches them off.
  g_settings.IgnoreFileCount = 0;
  EXPECT_FALSE(IsIgnoredFile(FilesBbsRulesOf(g_settings), "FILES.BBS"));
}

}  // namespace

// Each stored line is searched by itself, with the letters a to z matching their capitals. Other
// bytes compare as they are, so 0x81 does not find 0x9A. An empty search text finds nothing.
TEST(DescriptionContainsTest, CaseOfLettersAsideInAnyLine) {
  FileEntry e;
  e.lines = {"First line",
             "\x9A"
             "ber ARGER and more",
             "last: Zip-Tool"};
  struct Case {
    const char* text;
    bool found;
  } cases[] = {
      {"zip-tool", true},
      {"LINE", true},
      {"line \x9A", false},  // never across two lines
      {"\x81"
       "BER",
       false},  // only a-z change case: a stored 154 is not 129
      {"\x9A"
       "ber",
       true},
      {"", false},
      {"more!", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DescriptionContains(c.text, e), c.found) << c.text;
  EXPECT_FALSE(DescriptionContains("x", FileEntry{}));
}
