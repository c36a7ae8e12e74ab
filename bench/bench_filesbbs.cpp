// Reading, releasing and writing back a 5,000-entry FILES.BBS with three-line
// descriptions, against the floor of reading the bytes and splitting the lines;
// the save against a copy of the written file made durable (copy + fsync).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/writer.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tests/support/listing_files.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Measures what it costs to parse and to save a large listing, each beside a plain file-handling
// floor. TheListing writes FILES.BBS once to a temporary directory, and the benchmarks read that
// same file. The save benchmark loads the list once, writes it repeatedly to OUT.BBS, and then
// copies OUT.BBS in the same function, so both times come from one run.
struct Listing {
  TempDir temp{"duv-bench"};
  std::filesystem::path dir = temp.path();
  std::string path;
  Listing() {
    path = (dir / "FILES.BBS").string();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kMaxEntries; ++i) {
      std::string name = "FILE" + std::to_string(i);
      // The name is padded to 12 characters first, then ".ZIP" overwrites four of the blanks:
      // "FILE42" becomes "FILE42.ZIP" and two blanks. "FILE4999" has exactly four blanks left, so
      // a five-digit number would push the column out by one.
      name.resize(12, ' ');
      name.replace(name.find(' '), 4, ".ZIP");
      // The counter has two digits: entry 107 gives 7 and is written as "[07]".
      out << name << " [" << (i % 100 < 10 ? "0" : "") << i % 100 << "] "
          << "Utility number " << i << " for the sysop of a board\r\n"
          << "+with a second line that explains a little more\r\n"
          << "+and a third line, version 1." << i % 10 << "\r\n";
    }
  }
};

const Listing& TheListing() {
  static const Listing listing;
  return listing;
}

void BM_Floor_ReadBytesAndSplitLines(benchmark::State& state) {
  const std::string& path = TheListing().path;
  for (auto _ : state) {
    auto bytes = plat::ReadWholeFile(path);
    auto lines = plat::SplitDosText(*bytes);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_Floor_ReadBytesAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_ReadFilesBbsAndRelease(benchmark::State& state) {
  const std::string& path = TheListing().path;
  EntryList list;
  for (auto _ : state) {
    ReadFilesBbs(list, path, 0, FilesBbsLayout::FE, FilesBbsRulesOf(g_settings));
    benchmark::DoNotOptimize(list.entries.data());
    // Releasing is inside the timed loop, so the figure includes it, and the next read starts from
    // a released list.
    ReleaseEntries(list);
  }
}
BENCHMARK(BM_ReadFilesBbsAndRelease)->Unit(benchmark::kMillisecond);

void BM_SaveFilesBbs(benchmark::State& state) {
  plat::UseScriptedBackend();  // the notice's pause runs on the virtual clock
  // Set before the FilesBbsRulesOf calls below take their rules from g_settings. The flag is
  // global and is not put back afterwards.
  g_settings.WriteDLCounters = true;
  const Listing& listing = TheListing();
  EntryList list;
  ReadFilesBbs(list, listing.path, 0, FilesBbsLayout::FE, FilesBbsRulesOf(g_settings));
  const std::string out = (listing.dir / "OUT.BBS").string();
  double save = 0;
  for (auto _ : state) {
    // Timed by hand as well as by the library, because the ratio needs the mean save time inside
    // this function.
    const auto t0 = std::chrono::steady_clock::now();
    SaveFilesBbs(list, out, 0, FilesBbsLayout::FE, FilesBbsRulesOf(g_settings));
    save += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  save /= static_cast<double>(state.iterations());
  // The floor in the same run: a copy of the written file made durable (read
  // it, write it to a new file, fsync, rename), as often.
  const std::string copy = (listing.dir / "COPY.BBS").string();
  const std::string tmp = copy + ".new";
  // At least 20 copies are made, so a short run still gets a steady mean: 5 iterations give 20
  // rounds, 300 give 300.
  const int rounds = static_cast<int>(std::max<benchmark::IterationCount>(state.iterations(), 20));
  const auto f0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    const std::string bytes = *plat::ReadWholeFile(out);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The checks run from left to right and stop at the first failure, so the rename happens only
    // after a full write, an fsync and a close have succeeded. A short write counts as a failure.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), copy.c_str()) != 0) {
      state.SkipWithError("the floor's copy failed");
      return;
    }
  }
  const double floor = std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count() / rounds;
  state.counters["save_ms"] = save * 1e3;
  state.counters["copy_fsync_ms"] = floor * 1e3;
  // A ratio of 2 means a save takes twice as long as the durable copy.
  state.counters["ratio"] = floor > 0 ? save / floor : 0;
}
BENCHMARK(BM_SaveFilesBbs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
