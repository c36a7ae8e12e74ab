// ALT-F: the free space of every drive from C: to Z:.
#include "duv/editarea/free_space.h"

#include <array>
#include <string>

#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/ui/frame_window.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

constexpr int kFigureWidth = 15;
constexpr int kTitleRow = 5;
constexpr int kFrameBottom = 19;
constexpr int kFirstRow = 7;
// The 24 drives C: to Z: fill two columns of 12. From row 7 they reach row 18, just above the
// frame's bottom on row 19, so these constants must change together.
constexpr int kDrivesPerColumn = 12;

struct Unit {
  const char* name;
  int shift;
};
constexpr std::array<Unit, 5> kUnits = {{{"bytes", 0}, {"KB", 10}, {"MB", 20}, {"GB", 30}, {"TB", 40}}};

}  // namespace

FreeSpaceFigures FormatFreeSpace(const std::vector<int64_t>& freeBytes) {
  FreeSpaceFigures out;
  for (const Unit& unit : kUnits) {
    out.texts.clear();
    out.unit = unit.name;
    bool fits = true;
    for (int64_t bytes : freeBytes) {
      if (bytes < 0) {
        out.texts.emplace_back();
        continue;
      }
      std::string text = FormatThousands(bytes >> unit.shift, g_settings.CommaChar);
      fits = fits && text.size() <= kFigureWidth;
      out.texts.push_back(PadLeft(text, ' ', std::max<int>(kFigureWidth, static_cast<int>(text.size()))));
    }
    if (fits) break;
  }
  return out;
}

void ShowFreeSpace(EditAreaState&) {
  DrawFramedWindow("Free space", kTitleRow, kFrameBottom);
  // Every drive is asked at once, so that one unit can be chosen for all.
  std::vector<int64_t> space;
  std::vector<bool> cdrom;
  for (char drive = 'C'; drive <= 'Z'; ++drive) {
    space.push_back(plat::FreeSpace(std::string(1, drive) + ":\\"));
    cdrom.push_back(space.back() >= 0 && IsCDROMDrive(drive));
  }
  // A CD-ROM's (zero) free space is not shown and does not choose the unit.
  std::vector<int64_t> shown = space;
  for (size_t i = 0; i < shown.size(); ++i)
    if (cdrom[i]) shown[i] = -1;
  const FreeSpaceFigures figures = FormatFreeSpace(shown);
  for (size_t i = 0; i < space.size(); ++i) {
    const int col = i < kDrivesPerColumn ? 10 : 43;
    const int row = kFirstRow + static_cast<int>(i % kDrivesPerColumn);
    const std::string drive(1, static_cast<char>('C' + i));
    std::string line = KeyCap(drive + ":");
    if (space[i] >= 0) {
      if (cdrom[i]) line += "@X09         CD@X01-@X09ROM";
      else line += "@X0F" + figures.texts[i] + "@X07 " + figures.unit + " free";
    }
    WriteAt(col, row, line);
  }
  ClearMessageLine();
  WriteAt(1, plat::Rows(), "@X0BENTER @X03Continue");
  ReadKeyInSet("\r\x1b");
}
