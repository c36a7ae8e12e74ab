// The start-up logo as console lines: placement and colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "duv/ui/pictures.h"
#include "platform/console.h"
#include "tests/support/scripted_backend.h"

namespace {

// Gathers the pieces of a line in open until one arrives with endLine set, so a line written in
// several colours becomes one entry in cellLines. Cells after the last line end stay in open and
// are not counted.
struct CellLines : plat::ScriptedBackend {
  std::vector<std::vector<plat::Cell>> cellLines;
  std::vector<plat::Cell> open;
  void LineOutCells(const std::vector<plat::Cell>& cells, bool endLine) override {
    open.insert(open.end(), cells.begin(), cells.end());
    if (endLine) {
      cellLines.push_back(open);
      open.clear();
    }
  }
};

// Trailing blanks are dropped, so a line of spaces compares equal to "". Positions in the result
// still match positions in cells.
std::string Text(const std::vector<plat::Cell>& cells) {
  std::string s;
  for (const plat::Cell& c : cells) s.push_back(static_cast<char>(c.ch));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(StartupLogo, EmptyLineSixIndentedLinesEmptyLine) {
  plat::UseScriptedBackend();
  auto owned = std::make_unique<CellLines>();
  // The console takes ownership on the next line; this pointer is valid while that backend stays
  // installed.
  CellLines* out = owned.get();
  plat::Con().backend = std::move(owned);
  WriteStartupLogo();
  plat::Flush();

  // An ASSERT, because the indexes below need all eight entries.
  ASSERT_EQ(out->cellLines.size(), 8u);
  EXPECT_EQ(Text(out->cellLines.front()), "");
  EXPECT_EQ(Text(out->cellLines.back()), "");
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const std::vector<plat::Cell>& line = out->cellLines[i];
    const std::string text = Text(line);
    ASSERT_GT(text.size(), 25u);
    EXPECT_EQ(text.find_first_not_of(' '), 24u);
    // The frame is dark grey; the letters inside it light grey.
    EXPECT_EQ(line[24].attr, 0x08);
    for (std::size_t c = 25; c < line.size(); ++c) {
      if (line[c].ch == 0xDB) {
        EXPECT_EQ(line[c].attr, 0x07) << c;
      }
    }
  }
  const std::vector<plat::Cell>& fifth = out->cellLines[5];
  const std::string text = Text(fifth);
  ASSERT_GE(text.size(), 10u);
  EXPECT_EQ(text.substr(text.size() - 10), "Loading...");
  // With 30 characters of text, at is 20: "Loading" takes cells 20 to 26 and the dots 27 to 29.
  const std::size_t at = text.size() - 10;
  for (std::size_t c = at; c < at + 7; ++c) EXPECT_EQ(fifth[c].attr, 0x0F) << c;
  for (std::size_t c = at + 7; c < at + 10; ++c) EXPECT_EQ(fifth[c].attr, 0x07) << c;
  EXPECT_EQ(Text(out->cellLines[4]).find("Loading"), std::string::npos);
}

}  // namespace
