// ALT-T: the area's FILES.BBS rewritten at once in another of the five layouts.
#include <string>

#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/ui/frame_window.h"
#include "duv/ui/output.h"

namespace {

constexpr int kTitleRow = 5;
constexpr int kFrameBottom = 14;

// The sample line of each layout, layouts 0 to 4.
constexpr const char* kSamples[] = {
    "DUVDOS10.ZIP [00] Editor for FILES.BBS",
    "DUVDOS10.ZIP 29-07-97 123834 [00] Editor for FILES.BBS",
    "DUVDOS10.ZIP 123834 29-07-97 [00] Editor for FILES.BBS",
    "DUVDOS10.ZIP 123834 [00] Editor for FILES.BBS",
    "DUVDOS10.ZIP 29-07-97 [00] Editor for FILES.BBS",
};

void CheckUncheckedEntries(EditAreaState& s) {
  for (auto& e : s.list.entries)
    if (e->NeedsStatusCheck()) CheckFileStatus(*e, s.area, s.layout);
}

}  // namespace

void ChangeFilesBbsLayout(EditAreaState& s) {
  DrawFramedWindow("Change FILES.BBS type to", kTitleRow, kFrameBottom);
  for (int i = 0; i < 5; ++i)
    WriteAt(kFrameWindowTextCol, kTitleRow + 2 + i, KeyCap(std::to_string(i + 1)) + "@X0F  " + kSamples[i]);
  WriteAt(kFrameWindowTextCol, kTitleRow + 8, KeyCap("ESC", "  Abort"));
  const int key = ReadKeyInSet("12345\r\x1b");
  if (key < '1' || key > '5') return;

  // Every size and date must be known before a layout that carries them is
  // written.
  CheckUncheckedEntries(s);
  const FilesBbsLayout old = s.layout;
  s.layout = LayoutFromNumber(key - '1');
  // The file is written at once; the changed flag keeps telling whether the
  // list differs from what the sysop last saved.
  const bool changed = s.changed;
  if (!SaveEditedArea(s, false)) {
    s.layout = old;  // the file is still in its old layout
    return;
  }
  s.changed = changed;
  CheckUncheckedEntries(s);
}
