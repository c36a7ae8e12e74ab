// One area on drive C: of a temporary board, for the HTML page tests: the
// sample area holds a text entry, present files (one new, one with a wrapped
// two-line description, one whose name needs percent-encoding), a missing file
// and descriptions with markup.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/lists.h"
#include "tests/support/file_bytes.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_board.h"

class HtmlPageTest : public ScriptedScreenTest {
 protected:
  static constexpr ListDay kToday{2024, 6, 15};

  void SetUp() override;

  const std::filesystem::path& root() const { return board_.root(); }
  // A file under the board root (rel with "/"), dated stamp when not 0.
  void File(const std::string& rel, std::string_view bytes, uint32_t stamp = 0);
  static uint32_t Stamp(int y, int m, int d);

  // The area's FILES.BBS (layout FE) read into list.
  void MakeArea(const std::vector<std::string>& filesBbsLines);
  void MakeSampleArea();
  // WriteHtmlListing of the list into fileName with the base URL http://bbs/f/.
  bool Write(const std::string& fileName = "C:\\OUT\\PAGE.HTM");
  std::string Page() const { return FileBytes(root() / "OUT/PAGE.HTM"); }
  // CreateHtmlListing with the keys pushed so far; stops when they run out.
  void RunCommand();

  TestBoard board_{"duv-html"};  // drive C:
  FileCfgRecord area;
  FilesBbsLayout layout = FilesBbsLayout::FE;
  EntryList list;
};
