/*
 * Builds a small file area on disk, opens it in the real edit-area screen with scripted keys, and
 * reads the result back from the screen or the disk. SetUp gives each test its own directory and
 * fresh global settings; MakeArea then writes the list and the configuration and loads the area
 * table, which has to happen before Run. Settings changed by a test must be set after SetUp, and
 * they stay in force for later runs in the same test. TearDown releases the table and deletes the
 * directory.
 */
#include "tests/editarea/edit_area_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/editarea/edit_area.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "platform/dosfs.h"
#include "tests/support/file_bytes.h"
#include "tools/pbgen/pbgen.h"

namespace fs = std::filesystem;

void EditAreaTest::SetUp() {
  ScriptedScreenTest::SetUp();
  // FILECFG.PRO holds paths of at most 79 characters: keep the name short.
  static int serial = 0;
  // The process id separates test programs running in parallel, the serial number the tests within
  // one program.
  dir = fs::temp_directory_path() / ("duvea" + std::to_string(getpid()) + "_" + std::to_string(++serial));
  fs::remove_all(dir);
  fs::create_directories(dir / "LIST");

  // Starting from a default Settings keeps changes made by an earlier test out of this one.
  Settings s;
  s.EAFilenameColor = colors::kName;
  s.EATaggedFilenameColor = colors::kTaggedName;
  s.EAHighFilenameColor = colors::kHighName;
  s.EAHighTaggedFilenameColor = colors::kHighTagged;
  s.EATagFlagColor = colors::kTagFlag;
  s.EAHighTagFlagColor = colors::kHighTagFlag;
  s.EAEmptyColor = colors::kEmpty;
  s.EASizeColor = colors::kSize;
  s.EADateDigitsColor = colors::kDateDigits;
  s.EADateSeparatorColor = colors::kDateSep;
  s.EAMissingColor = colors::kMissing;
  s.EATextColor = colors::kText;
  s.EADescColor = colors::kDesc;
  s.EADLCountColor = colors::kDlCount;
  s.EAFrameColor = colors::kFrame;
  s.EAAreaNameColor = colors::kAreaName;
  s.EAEntryCountTextColor = colors::kCountText;
  s.EAEntryCountNumbersColor = colors::kCountNumbers;
  s.EATaggedIndicatorOnColor = colors::kTaggedOn;
  s.EATaggedIndicatorOffColor = colors::kTaggedOff;
  s.EAChangedIndicatorOnColor = colors::kChangedOn;
  s.EAChangedIndicatorOffColor = colors::kChangedOff;
  s.StatusNormalColor = 0x30;
  s.StatusHighColor = 0x3F;
  s.DefaultStatusBar = 1;
  g_settings = s;

  g_state.systemDir = dir.string() + "/";
  g_state.startDir = dir.string();
  g_state.clipboard.clear();
  g_state.comspec.clear();
}

void EditAreaTest::TearDown() {
  ReleaseAreaTable();
  // The screen returns to the start directory, which goes now: later tests of
  // the same run must not find themselves in a deleted directory.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}

// May be called again in one test; list, configuration and table are then replaced.
void EditAreaTest::MakeArea(const std::vector<std::string>& lines, bool createFileDir) {
  fs::create_directories(dir / listDir);
  std::ofstream(ListPath(), std::ios::binary) << [&] {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
  }();
  if (createFileDir) fs::create_directories(FileDir());
  pbgen::BoardDesc board;
  pbgen::AreaDesc area;
  area.name = "Test area";
  area.listPath = ListPath();
  area.filePath = FileDir() + "\\";
  area.dateFormat = 2;
  // Areas are numbered from 1 here, while areaIndex counts from 0, so area 1 is index 0.
  board.areas[1] = area;
  // The temporary stream closes at the end of this statement, so the table below is built from a
  // complete file.
  std::ofstream(dir / "FILECFG.PRO", std::ios::binary) << pbgen::BuildFileCfg(board);
  ASSERT_TRUE(BuildAreaTable(FileCfgPath(), g_settings));
  areaIndex = 0;
}

std::vector<std::string> EditAreaTest::NumberedEntries(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "NAME%04d.ZIP Description %d", n, n);
    lines.emplace_back(buf);
  }
  return lines;
}

// EditArea returning means the screen was left. When the keys run out the exception ends it in
// mid-use; the screen then stays readable for checks, and exit keeps its earlier value.
bool EditAreaTest::Run(const std::string& keys) {
  sb->Push(keys);
  try {
    exit = EditArea(areaIndex);
    return true;
  } catch (const plat::ScriptExhausted&) {
    return false;
  }
}

void EditAreaTest::AreaFile(const std::string& name, uintmax_t size, int y, int m, int d) const {
  const std::string path = FileDir() + "/" + name;
  std::ofstream(path, std::ios::binary).close();
  // Resized before the date is set, because a change of size would renew the file time.
  fs::resize_file(path, size);
  // DOS packed form: years since 1980 from bit 25, month from 21, day from 16, hour from 11. 3
  // March 2021 gives 41, 3, 3 and 12, or 0x52636000. Years before 1980 do not fit.
  const uint32_t stamp = (static_cast<uint32_t>(y - 1980) << 25) | (static_cast<uint32_t>(m) << 21) |
                         (static_cast<uint32_t>(d) << 16) | (12u << 11);
  ASSERT_TRUE(plat::SetFileDosTime(path, stamp)) << path;
}

std::string EditAreaTest::FilesBbs() const { return FileBytes(ListPath()); }

int EditAreaTest::HighlightedRow() const {
  // The last list row is two above the bottom: 23 of 25 rows, 38 of 40.
  for (int row = 3; row <= plat::Rows() - 2; ++row)
    if (AttrAt(3, row) == colors::kHighName) return row;
  return 0;
}

std::string RowName(int row) {
  std::string s = ScreenText(3, row, 8);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
