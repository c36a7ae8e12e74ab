// FILES.BBS reader and layout detection on any bytes: entries stay within
// their limits, and the block-wise file reader (used by the edit area and the
// streaming compilers) gives exactly what the in-memory parser gives.
#include <cstddef>
#include <cstdint>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "fuzz/fuzz_util.h"

namespace {

bool Same(const FileEntry& a, const FileEntry& b) {
  return a.name == b.name && a.extension == b.extension && a.flags == b.flags &&
         a.downloadCounter == b.downloadCounter && a.lines == b.lines && a.size == b.size && a.day == b.day &&
         a.month == b.month && a.year == b.year;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the area's date format and the filters.
  const uint8_t mode = data[0];
  g_settings = Settings{};
  g_settings.FilterPCB = mode & 8;
  g_settings.FilterANSI = mode & 16;
  g_settings.FilterPipe = mode & 32;
  g_settings.FilterHighASCII = mode & 64;
  const uint8_t dateFormat = mode & 3;
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);

  const FilesBbsLayout layout = DetectLayoutOfText(bytes);
  FUZZ_CHECK(static_cast<int>(layout) <= 4);
  EntryList list;
  ParseFilesBbs(list, bytes, dateFormat, layout, FilesBbsRulesOf(g_settings), 50);
  FUZZ_CHECK(list.Count() <= 50);
  for (const auto& e : list.entries) {
    FUZZ_CHECK(e->name.size() <= kMaxNameLength && e->extension.size() <= kMaxExtLength);
    FUZZ_CHECK(e->LineCount() >= 1 && e->LineCount() <= kMaxEntryLines);
    FUZZ_CHECK(e->downloadCounter < 100);
    for (const std::string& l : e->lines) FUZZ_CHECK(l.size() <= kMaxLineLength);
  }

  const fuzz::ScratchFile file(bytes);
  FileCfgRecord area;
  area.listPath = file.Path();
  area.dateFormat = dateFormat;
  EntryList loaded;
  FilesBbsLayout loadedLayout;
  FUZZ_CHECK(LoadFilesBbs(loaded, area, loadedLayout, FilesBbsRulesOf(g_settings), 50));
  FUZZ_CHECK(loadedLayout == layout && loaded.Count() == list.Count());
  FUZZ_CHECK(loaded.droppedEntries == list.droppedEntries);
  for (int i = 0; i < list.Count(); ++i) FUZZ_CHECK(Same(loaded[i], list[i]));

  FilesBbsStream stream;
  FUZZ_CHECK(stream.Open(area.listPath, dateFormat, FilesBbsRulesOf(g_settings)) &&
             stream.Layout() == layout);
  int n = 0;
  stream.ForEach([&](FileEntry& e) {
    if (n < list.Count()) FUZZ_CHECK(Same(e, list[n]));
    ++n;
  });
  FUZZ_CHECK(n == list.Count() + list.droppedEntries);
  return 0;
}
