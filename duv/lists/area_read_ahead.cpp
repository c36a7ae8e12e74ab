// The areas of a compile read ahead by workers while this thread writes them
// in FILECFG.PRO order. Most of a compile is waiting for the file status of
// every entry (a network mount makes each one a round trip); the workers
// overlap that waiting, the writer keeps every output, progress and log line
// in area order.
//
// An area goes through three steps: opened (its listing opened, its
// directory's names read), scanned (the status of every name, in pieces of
// kPieceNames that any worker takes, so one large directory keeps all
// workers busy), read ahead (a listing small enough to hold parsed and
// checked). Opening and reading ahead allocate; only the first few workers
// ("home" workers, as many as today's automatic count) do them, so memory
// stays that of a few areas however many workers wait for statuses. The
// workers added for slow statuses take pieces only, which allocate nothing.
//
// Automatic count: the home workers first; while the statuses take long on
// average (kSlowStatusNs) and the workers sleep while they wait for them
// (rather than being preempted on a busy machine), the workers double, up to kMaxListReadWorkers and
// the pieces waiting, until a doubling no longer brings more statuses per
// second (the file server is the limit, or the writer).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/ui/log.h"
#include "platform/sysinfo.h"

namespace {

constexpr int kHomeWorkers = 5;
constexpr int64_t kSlowStatusNs = 50'000;
constexpr size_t kPieceNames = 32;
// Areas are let in beyond kAreasInFlight only while the workers lack pieces
// and the names of the areas in flight stay below this.
constexpr size_t kHeldNames = 16384;
constexpr int kMaxAreasAhead = kMaxListReadWorkers + 1;
// The home workers parse areas that the writer frees, each in its own
// allocator arena, and every arena keeps the most it ever held: so many areas
// written, the memory they freed goes back to the system, and memory does not
// creep up with the size of the board.
constexpr int kTrimEvery = 32;

std::atomic<int> g_workersSet{0};
std::atomic<int> g_workersPeak{0};

using Clock = std::chrono::steady_clock;

// Shown after the area's progress line, before anything of it is written.
void WriteArea(const FileCfgRecord& area, AreaRead& read,
               const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
  if (!read.entries.Warning().empty()) {
    ShowCompileWarning(read.entries.Warning());
    WriteLog(read.entries.Warning());
  }
  write(area, read);
}

// One area on its way from the workers to the writer.
struct Slot {
  FileCfgRecord area;
  std::unique_ptr<AreaRead> read;
  std::exception_ptr error;
  bool openTaken = false, opened = false;
  plat::DirSearch search;
  std::vector<plat::DirEntry> found;  // one per name; an empty name: no file
  size_t names = 0, nextName = 0, namesDone = 0;
  bool holdable = false;
  bool scanned = false, readTaken = false, done = false;
};

// A step for a worker: open the slot, take the statuses [begin, end), or
// read the slot ahead.
struct Task {
  enum Kind { None, Open, Piece, ReadAhead } kind = None;
  Slot* slot = nullptr;
  size_t begin = 0, end = 0;
};

class ReadAheadPool {
 public:
  // home workers start; with adaptive set, more may be added up to max.
  ReadAheadPool(int home, int total, bool adaptive, AreaReading reading, const Settings& settings)
      : reading_(reading), adaptive_(adaptive), settings_(settings), rules_(FilesBbsRulesOf(settings)) {
    std::lock_guard lock(m_);
    for (int i = 0; i < total; ++i) Spawn(i < home);
  }

  // Stops the workers: a writer that failed leaves the areas not yet read.
  ~ReadAheadPool() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    WakeAll();
    for (;;) {
      std::thread t;
      {
        std::lock_guard lock(m_);
        if (threads_.empty()) break;
        t = std::move(threads_.back());
        threads_.pop_back();
      }
      t.join();
    }
  }

  int Workers() {
    std::lock_guard lock(m_);
    return static_cast<int>(threads_.size());
  }

  void Add(const FileCfgRecord& area) {
    auto slot = std::make_unique<Slot>();
    slot->area = area;
    {
      std::lock_guard lock(m_);
      slots_.push_back(std::move(slot));
    }
    homeWork_.notify_one();  // to open it
  }

  // Writes the oldest areas as they are read, until there is room for
  // another area (all of them when flush is set).
  void WriteUntilRoom(bool flush, const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
    for (;;) {
      Slot* oldest = nullptr;
      {
        std::unique_lock lock(m_);
        if (slots_.empty()) return;
        ready_.wait(lock, [&] { return slots_.front()->done || (!flush && Room()); });
        if (!slots_.front()->done) return;
        oldest = slots_.front().get();
      }
      WriteSlot(*oldest, write);
      std::unique_ptr<Slot> written;
      {
        std::lock_guard lock(m_);
        written = std::move(slots_.front());
        slots_.pop_front();
        heldNames_ -= written->names;
      }
      written.reset();
      if (++written_ % kTrimEvery == 0) plat::ReturnFreeMemory();
      homeWork_.notify_one();  // one more area may be read ahead now
    }
  }

 private:
  void WriteSlot(Slot& s, const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
    ShowCompileProgress(s.area.recordNumber, ListAreaName(s.area, settings_));
    if (s.error) std::rethrow_exception(s.error);
    WriteArea(s.area, *s.read, write);
  }

  // Called with m_ held.
  bool Room() const {
    if (slots_.size() < static_cast<size_t>(kAreasInFlight)) return true;
    if (slots_.size() >= static_cast<size_t>(kMaxAreasAhead) || heldNames_ >= kHeldNames) return false;
    size_t waiting = 0;  // names not handed out yet
    for (const auto& s : slots_) {
      if (!s->opened) return false;  // its pieces are not known yet
      waiting += s->names - s->nextName;
    }
    return waiting < threads_.size() * kPieceNames;
  }

  // Called with m_ held.
  void Spawn(bool home) {
    try {
      threads_.emplace_back([this, home] { Work(home); });
    } catch (const std::system_error&) {
      frozen_ = true;  // no more threads to be had: go on with those there are
      return;
    }
    g_workersPeak = std::max(g_workersPeak.load(), static_cast<int>(threads_.size()));
  }

  // The oldest step there is for this worker; called with m_ held.
  Task Take(bool home) {
    for (size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = *slots_[i];
      if (s.done) continue;
      if (!s.openTaken) {
        if (!home) continue;
        s.openTaken = true;
        return {Task::Open, &s};
      }
      if (!s.opened) continue;
      if (s.nextName < s.names) {
        const size_t begin = s.nextName;
        s.nextName = std::min(s.names, begin + kPieceNames);
        return {Task::Piece, &s, begin, s.nextName};
      }
      // Only the areas the writer comes to next are held in memory.
      if (home && s.scanned && !s.readTaken && i < static_cast<size_t>(kAreasInFlight)) {
        s.readTaken = true;
        return {Task::ReadAhead, &s};
      }
    }
    return {};
  }

  void Work(bool home) {
    for (;;) {
      Task t;
      {
        std::unique_lock lock(m_);
        for (;;) {
          if (stop_) return;
          t = Take(home);
          if (t.kind != Task::None) break;
          if (MayNeedRoom()) ready_.notify_one();  // idle: let another area in?
          (home ? homeWork_ : pieceWork_).wait(lock);
        }
      }
      switch (t.kind) {
        case Task::Open: OpenSlot(*t.slot); break;
        case Task::Piece: StatPiece(*t.slot, t.begin, t.end); break;
        case Task::ReadAhead: ReadSlot(*t.slot); break;
        case Task::None: break;
      }
    }
  }

  void OpenSlot(Slot& s) {
    try {
      s.read = std::make_unique<AreaRead>(s.area, reading_, rules_);
      const std::string dir = s.read->ScanPath();
      if (!dir.empty()) s.search.Open(dir);
      s.found.resize(s.search.Count());
      s.holdable = s.read->entries.Holdable();
    } catch (...) {
      s.error = std::current_exception();
    }
    // Once done, the writer may free the slot at any time: what is needed
    // after the lock is copied under it.
    bool tellWriter = false, failed = false;
    size_t names = 0;
    {
      std::lock_guard lock(m_);
      s.opened = true;
      failed = s.error != nullptr;
      if (failed) {
        s.done = true;
      } else {
        names = s.names = s.search.Count();
        heldNames_ += names;
      }
      tellWriter = failed || MayNeedRoom();
    }
    if (tellWriter) ready_.notify_one();
    if (failed) return;
    if (names == 0) FinishScan(s);            // no piece for anyone else: the slot is still this worker's
    else if (names > kPieceNames) WakeAll();  // pieces for everyone
  }

  void StatPiece(Slot& s, size_t begin, size_t end) {
    const Clock::time_point t0 = Clock::now();
    const int64_t waits0 = adaptive_ ? plat::ThreadWaits() : 0;
    for (size_t i = begin; i < end; ++i) s.search.Stat(i, s.found[i]);
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
    const int64_t waits = adaptive_ ? plat::ThreadWaits() - waits0 : 0;
    bool last = false;
    {
      std::lock_guard lock(m_);
      s.namesDone += end - begin;
      last = s.namesDone == s.names;
      if (adaptive_) Measure(end - begin, ns, waits);
    }
    if (last) FinishScan(s);
  }

  // The statuses of one piece, and more workers while they are slow; called
  // with m_ held.
  void Measure(size_t statuses, int64_t ns, int64_t waits) {
    if (frozen_ || stop_) return;
    sampleStatuses_ += statuses;
    sampleNs_ += ns;
    sampleWaits_ += waits;
    const size_t workers = threads_.size();
    // Enough statuses that every worker has finished a piece or two.
    if (sampleStatuses_ < 2 * workers * kPieceNames) return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - sampleStart_).count();
    const double rate = seconds > 0 ? static_cast<double>(sampleStatuses_) / seconds : 0;
    const int64_t average = sampleNs_ / static_cast<int64_t>(sampleStatuses_);
    // Slow because the statuses wait for the disk or a server, not because
    // the processors are busy (a loaded machine preempts, it does not wait):
    // then more threads would only add to the load.
    const bool blocked = 2 * static_cast<size_t>(sampleWaits_) >= sampleStatuses_;
    sampleStatuses_ = 0;
    sampleNs_ = 0;
    sampleWaits_ = 0;
    sampleStart_ = now;
    if (lastRate_ > 0 && rate < lastRate_ * 1.25) {
      frozen_ = true;  // the last doubling did not pay
      return;
    }
    if (average <= kSlowStatusNs || !blocked || workers >= static_cast<size_t>(kMaxListReadWorkers)) {
      lastRate_ = 0;
      return;
    }
    size_t waiting = 0;
    for (const auto& sl : slots_)
      if (sl->opened) waiting += (sl->names - sl->nextName + kPieceNames - 1) / kPieceNames;
    const size_t add = std::min({workers, kMaxListReadWorkers - workers, waiting});
    if (add == 0) return;
    for (size_t i = 0; i < add; ++i) Spawn(false);
    lastRate_ = rate;
  }

  // The last piece is in: the scan goes to the area (no allocation, so any
  // worker may do it), which is then read ahead or, too large to hold,
  // streamed by the writer.
  void FinishScan(Slot& s) {
    std::vector<plat::DirEntry>& found = s.found;
    found.erase(
        std::remove_if(found.begin(), found.end(), [](const plat::DirEntry& e) { return e.name.empty(); }),
        found.end());
    s.read->UseScan(std::move(found));
    s.search.Close();
    bool holdable = false;
    {
      std::lock_guard lock(m_);
      s.scanned = true;
      holdable = s.holdable;
      if (!holdable) s.done = true;  // the writer may free it from now on
    }
    if (holdable) homeWork_.notify_one();  // to read it ahead
    else ready_.notify_one();
  }

  void ReadSlot(Slot& s) {
    try {
      s.read->ReadAhead();
    } catch (...) {
      s.error = std::current_exception();
    }
    {
      std::lock_guard lock(m_);
      s.done = true;
    }
    ready_.notify_one();
  }

  void WakeAll() {
    homeWork_.notify_all();
    pieceWork_.notify_all();
  }

  // The writer may be waiting for room beyond kAreasInFlight; m_ held.
  bool MayNeedRoom() const { return slots_.size() >= static_cast<size_t>(kAreasInFlight); }

  const AreaReading reading_;
  const bool adaptive_;
  const Settings& settings_;
  const FilesBbsRules rules_;
  std::mutex m_;
  // Home workers, the workers that take pieces only, and the writer.
  std::condition_variable homeWork_, pieceWork_, ready_;
  std::deque<std::unique_ptr<Slot>> slots_;  // not written yet, oldest first
  size_t heldNames_ = 0;                     // names of the slots in flight
  int written_ = 0;                          // by the writer
  bool stop_ = false;
  std::vector<std::thread> threads_;
  // The statuses measured since sampleStart_, and what the last doubling had.
  bool frozen_ = false;
  size_t sampleStatuses_ = 0;
  int64_t sampleNs_ = 0, sampleWaits_ = 0;
  Clock::time_point sampleStart_ = Clock::now();
  double lastRate_ = 0;
};

}  // namespace

int ListReadWorkers() {
  if (const int set = g_workersSet.load(); set > 0) return set;
  return std::clamp(plat::UsableCores(), 1, kHomeWorkers);
}

void SetListReadWorkers(int n) { g_workersSet = std::clamp(n, 0, kMaxListReadWorkers); }

int ListReadWorkersPeak() { return g_workersPeak; }

std::optional<int> ListReadWorkersFromText(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxListReadWorkers) return std::nullopt;
  return n;
}

void ForEachAreaRead(const std::function<bool(const FileCfgRecord&)>& wanted, AreaReading reading,
                     const Settings& settings,
                     const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
  const int workers = ListReadWorkers();
  g_workersPeak = 1;
  if (workers <= 1) {
    const FilesBbsRules rules = FilesBbsRulesOf(settings);
    ForEachBoardArea([&](const FileCfgRecord& area) {
      if (!wanted(area)) return;
      ShowCompileProgress(area.recordNumber, ListAreaName(area, settings));
      AreaRead read(area, reading, rules);
      read.ScanHere();
      WriteArea(area, read, write);
    });
    return;
  }
  const bool adaptive = g_workersSet == 0;
  ReadAheadPool pool(std::min(workers, kHomeWorkers), workers, adaptive, reading, settings);
  ForEachBoardArea([&](const FileCfgRecord& area) {
    if (!wanted(area)) return;
    pool.Add(area);
    pool.WriteUntilRoom(false, write);
  });
  pool.WriteUntilRoom(true, write);
}
