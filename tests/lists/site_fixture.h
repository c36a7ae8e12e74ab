// A small board on drive C: of the HTML page tests' temporary directory, for
// the tests of the web site (the page settings as there, new for 3 days): two areas for everyone (one with
// hostile descriptions, a missing file, a file name to percent-encode and high CP437 bytes), one for level 5
// and one for the sysop (level 10), published into C:\WWW\FILES.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "duv/lists/html_site.h"
#include "duv/lists/lists.h"
#include "tests/lists/html_fixture.h"

class SiteTest : public HtmlPageTest {
 protected:
  static constexpr const char* kBaseUrl = "http://bbs/f/";

  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Site() const { return root() / "WWW/FILES"; }
  using HtmlPageTest::File;
  // A file under the board root dated y-m-d.
  void File(const std::string& rel, std::string_view bytes, int y, int m, int d) {
    File(rel, bytes, Stamp(y, m, d));
  }

  // The site written with these options; its list status.
  int Run(int maxLevel = 0, ListDay today = kToday, const std::string& dir = "C:\\WWW\\FILES");
  // Every file of a directory tree (relative name -> bytes).
  static std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);
  // The site's file is the one published before (not built again): both
  // trees hold the same file, so no recycled inode number can fool a test.
  bool Kept(const std::string& name) const;
  std::string SiteFile(const std::string& name) const;
};
