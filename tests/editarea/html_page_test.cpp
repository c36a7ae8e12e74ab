// CTRL-H from the edit-area screen: the page of the list in memory.
#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "tests/editarea/edit_area_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST_F(EditAreaTest, HtmlPageOfTheUnsavedListWhereThePromptSaid) {
  MakeArea({"A.ZIP        Cut before the page", "B.ZIP        Kept <b>"});
  std::ofstream(FileDir() + "/B.ZIP") << "b";
  const std::string before = FilesBbs();

  ASSERT_FALSE(Run("CTRL-X CTRL-H"));
  // The start directory is a host path: the proposal joins it with "/".
  const std::string proposal = (dir / "AREA0001.HTM").string();
  EXPECT_EQ(ScreenText(1, 25, 12 + static_cast<int>(proposal.size())), "HTML file : " + proposal);

  ASSERT_FALSE(Run("CTRL-X CTRL-H ENTER 'http://bbs/' ENTER"));
  const std::string page = FileBytes(proposal);
  EXPECT_EQ(page.find("Cut before"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"http://bbs/B.ZIP\">B.ZIP</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("Kept &lt;b&gt;"), std::string::npos) << page;
  // Only the page was written; the area is still changed and open.
  EXPECT_EQ(FilesBbs(), before);
  EXPECT_EQ(CharAt(80, 1), 0x0F);
  EXPECT_EQ(RowName(3), "A");
}

}  // namespace
