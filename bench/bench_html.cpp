// The HTML page of a 5,000-entry area (three-line descriptions, with markup to
// escape): once with every entry checked already, once with the directory
// scan that checks them first.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/lists/html_listing.h"
#include "duv/lists/lists.h"
#include "platform/dosfs.h"
#include "tests/support/temp_dir.h"

namespace {

// Times WriteHtmlListing over one shared area of real files. TheArea builds the directory, the
// entry list and the settings once, and both benchmarks write the same page from them over and
// over. The status flags live in the entries and carry over between iterations, and the benchmarks
// differ just in whether those flags are cleared before each write.
struct Area {
  TempDir temp{"duv-bench-html"};
  std::filesystem::path dir = temp.path();
  FileCfgRecord record;
  EntryList list;
  std::string page;

  Area() {
    std::filesystem::create_directories(dir / "FILES");
    std::string text;
    for (int i = 0; i < kMaxEntries; ++i) {
      const std::string name = "FILE" + std::to_string(i) + ".ZIP";
      // Sizes run from 0 to 3,999 bytes and then start again, so entry 4999 gets 999 bytes.
      std::ofstream(dir / "FILES" / name, std::ios::binary) << std::string(i % 4000, 'x');
      text += name + std::string(13 - name.size(), ' ') + "[07] Utility <" + std::to_string(i) +
              "> for the sysop & the users of a board\r\n" +
              "+with a second line that explains a little more\r\n" + "+and a third line, version 1." +
              std::to_string(i % 10) + "\r\n";
    }
    // The entries are parsed straight from the string, so this area has no listing file on disk.
    ParseFilesBbs(list, text, 0, FilesBbsLayout::FE, FilesBbsRulesOf(g_settings), kMaxEntries);
    record.recordNumber = 1;
    record.name = "Bench area";
    record.filePath = (dir / "FILES").string() + "/";
    page = (dir / "PAGE.HTM").string();
    g_settings.HTMLWriteDLCounters = true;
    g_settings.AllFilesMissingString = "missing";
  }
};

Area& TheArea() {
  static Area area;
  return area;
}

// A fixed day keeps the page independent of the date on which the benchmark runs.
const ListDay kToday{2024, 6, 15};

void BM_HtmlPage_EntriesChecked(benchmark::State& state) {
  Area& a = TheArea();
  for (auto _ : state) {
    if (!WriteHtmlListing(a.page, a.list, a.record, FilesBbsLayout::FE,
                          {"http://bbs/files/", kToday, g_settings}))
      state.SkipWithError("page not written");
  }
}
BENCHMARK(BM_HtmlPage_EntriesChecked)->Unit(benchmark::kMillisecond);

void BM_HtmlPage_WithDirectoryScan(benchmark::State& state) {
  Area& a = TheArea();
  for (auto _ : state) {
    state.PauseTiming();
    // An entry with neither flag counts as unchecked. Clearing both, with the timer stopped, makes
    // each timed write check the directory again; the mask leaves the other flags alone.
    for (auto& e : a.list.entries) e->flags &= ~(kEntryPresent | kEntryMissing);
    state.ResumeTiming();
    if (!WriteHtmlListing(a.page, a.list, a.record, FilesBbsLayout::FE,
                          {"http://bbs/files/", kToday, g_settings}))
      state.SkipWithError("page not written");
  }
}
BENCHMARK(BM_HtmlPage_WithDirectoryScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
