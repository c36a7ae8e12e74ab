// A small board on drive C: of a temporary directory for the tests of the web
// site: two areas for everyone (one with hostile descriptions, a missing
// file, a file name to percent-encode and high CP437 bytes), one for level 5
// and one for the sysop (level 10), published into C:\WWW\FILES.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "duv/lists/html_site.h"
#include "duv/lists/lists.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

class SiteTest : public ScriptedScreenTest {
 protected:
  static constexpr ListDay kToday{2024, 6, 15};
  static constexpr const char* kBaseUrl = "http://bbs/f/";

  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path Site() const { return root() / "WWW/FILES"; }
  // A file under the board root (rel with "/"), dated y-m-d when y is not 0.
  void File(const std::string& rel, std::string_view bytes, int y = 0, int m = 1, int d = 1);

  // The site written with these options; its list status.
  int Run(int maxLevel = 0, ListDay today = kToday, const std::string& dir = "C:\\WWW\\FILES");
  // Every file of a directory tree (relative name -> bytes).
  static std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);
  static ino_t Inode(const std::filesystem::path& file);
  std::string SiteFile(const std::string& name) const;

  TempDir dir_{"duv-site"};
};
