// Select (missing files; dated before) and the tagged-entries totals on a
// 5,000-entry area whose entries were never drawn, so none has been checked
// against the directory yet, against the cost of listing that directory once
// and against looking every entry up on its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "duv/areas/area_table.h"
#include "duv/editarea/tagging.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "platform/dosfs.h"

namespace {

// Compares ways of learning which entries have their file, and times selecting and totalling on
// entries not yet checked. TheArea writes the directory and loads the listing once, and the
// benchmarks share that object. Because the status and tag flags live in the entries, the
// benchmarks that use them call Forget with the timer paused before each iteration; without it,
// later rounds would find the work already done.
struct Area {
  std::filesystem::path dir;
  FileCfgRecord record;
  EntryList list;
  FilesBbsLayout layout = FilesBbsLayout::FE;

  Area() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "duv-tag-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given, so it needs the writable string
    // and not a constant.
    dir = mkdtemp(tmpl.data());
    std::filesystem::create_directories(dir / "AREA");
    std::ofstream out(dir / "FILES.BBS", std::ios::binary);
    for (int i = 0; i < kMaxEntries; ++i) {
      std::string name = "F" + std::to_string(100000 + i).substr(1) + ".ZIP";
      out << name << std::string(13 - name.size(), ' ') << "Utility number " << i << "\r\n";
      if (i % 10 != 0) std::ofstream(dir / "AREA" / name) << "x";  // every tenth is missing
    }
    // The listing must be closed before LoadFilesBbs opens it, or its last lines could still sit
    // in the stream's buffer.
    out.close();
    record.listPath = (dir / "FILES.BBS").string();
    record.filePath = (dir / "AREA").string();
    LoadFilesBbs(list, record, layout, FilesBbsRulesOf(g_settings));
  }
  ~Area() {
    // With the error code, a failed removal is reported there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // As read: no entry checked, none tagged.
  void Forget(bool tagAll) {
    for (auto& e : list.entries) {
      e->flags &= ~(kEntryPresent | kEntryMissing | kEntryTagged);
      if (tagAll) e->flags |= kEntryTagged;
    }
    // The count is kept in step with the flags set above. 5,000 fits an int16_t, whose largest
    // value is 32,767.
    list.taggedCount = tagAll ? static_cast<int16_t>(list.Count()) : 0;
  }
};

Area& TheArea() {
  static Area area;
  return area;
}

void BM_ListDirectoryOnce(benchmark::State& state) {
  Area& a = TheArea();
  for (auto _ : state) benchmark::DoNotOptimize(plat::FindFiles(a.record.filePath, "*.*"));
}

void BM_LookUpEveryEntry(benchmark::State& state) {
  Area& a = TheArea();
  for (auto _ : state) {
    state.PauseTiming();
    a.Forget(false);
    state.ResumeTiming();
    // Each entry is checked by a call of its own, the peer for the single directory listing above.
    for (auto& e : a.list.entries) CheckFileStatus(*e, a.record, a.layout);
  }
}

void RunSelect(benchmark::State& state, SelectBy by) {
  Area& a = TheArea();
  SelectCriterion c;
  c.by = by;
  c.day = 1;
  c.month = 1;
  c.year = 99;
  int tagged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a.Forget(false);
    state.ResumeTiming();
    // Tags are cleared before each round, so this is the count of the last round and not a sum.
    tagged = TagMatching(a.list, c, a.record, a.layout);
  }
  state.counters["tagged"] = tagged;
}

void BM_SelectMissing(benchmark::State& state) { RunSelect(state, SelectBy::Missing); }
void BM_SelectDateBefore(benchmark::State& state) { RunSelect(state, SelectBy::DateBefore); }

void BM_TaggedInfoAllTagged(benchmark::State& state) {
  Area& a = TheArea();
  for (auto _ : state) {
    state.PauseTiming();
    // Tags every entry but leaves its file status unknown, so the totals start with nothing
    // checked.
    a.Forget(true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CountTagged(a.list, a.record, a.layout));
  }
}

BENCHMARK(BM_ListDirectoryOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectDateBefore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaggedInfoAllTagged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
