// A file area in a temporary directory, opened with the edit-area screen under
// scripted keys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "duv/editarea/edit_area.h"
#include "tests/support/screen_text.h"

// Colours chosen so that every rule of the screen shows as its own attribute.
namespace colors {
constexpr uint8_t kName = 0x07, kTaggedName = 0x0E, kHighName = 0x70, kHighTagged = 0x7E;
constexpr uint8_t kTagFlag = 0x0C, kHighTagFlag = 0x7C, kEmpty = 0x0B, kSize = 0x03;
constexpr uint8_t kDateDigits = 0x02, kDateSep = 0x0A, kMissing = 0x04, kText = 0x05;
constexpr uint8_t kDesc = 0x06, kDlCount = 0x0D, kFrame = 0x08, kAreaName = 0x1F;
constexpr uint8_t kCountText = 0x17, kCountNumbers = 0x1E, kTaggedOn = 0x4F, kTaggedOff = 0x40;
constexpr uint8_t kChangedOn = 0x2F, kChangedOff = 0x20;
}  // namespace colors

class EditAreaTest : public ScriptedScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the area's FILES.BBS (CR LF line ends) and the one-area FILECFG.PRO.
  void MakeArea(const std::vector<std::string>& filesBbsLines, bool createFileDir = true);
  // "NAMEnnnn.ZIP Description n" lines for n = 1..count.
  static std::vector<std::string> NumberedEntries(int count);
  // Opens the area with the keys; true when the screen was left, false when
  // it was still open as the keys ran out.
  bool Run(const std::string& keys);

  // A file of the area's directory, size bytes long (sparse), dated y-m-d at
  // local noon.
  void AreaFile(const std::string& name, uintmax_t size, int y, int m, int d) const;
  std::string FilesBbs() const;  // contents on disk
  std::string ListPath() const { return (dir / listDir / "FILES.BBS").string(); }
  std::string FileDir() const { return (dir / "AREA").string(); }
  // The list row (3..23) in the highlight colour of an untagged entry, 0 when none.
  int HighlightedRow() const;

  std::filesystem::path dir;
  std::string listDir = "LIST";  // the FILES.BBS folder under dir
  int areaIndex = 0;
  AreaExit exit = AreaExit::ToSelection;  // how the last Run left the area
};

// Names of the entry rows 3..23 (columns 3 to 10, trailing blanks removed).
std::string RowName(int row);
