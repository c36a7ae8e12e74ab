// The areas of a compile read ahead by a few workers while this thread writes
// them in FILECFG.PRO order. Most of a compile is waiting for the file status
// of every entry (a network mount makes each one a round trip); the workers
// overlap that waiting, the writer keeps every output, progress and log line
// in area order.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "duv/lists/list_internal.h"
#include "duv/lists/lists.h"
#include "duv/ui/log.h"
#include "platform/sysinfo.h"

namespace {

constexpr int kMaxReadWorkers = 5;
std::atomic<int> g_workersSet{0};

// Shown after the area's progress line, before anything of it is written.
void WriteArea(const FileCfgRecord& area, AreaRead& read,
               const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
  if (!read.entries.Warning().empty()) {
    ShowCompileWarning(read.entries.Warning());
    WriteLog(read.entries.Warning());
  }
  write(area, read);
}

// One area on its way from a worker to the writer.
struct Slot {
  FileCfgRecord area;
  std::unique_ptr<AreaRead> read;
  std::exception_ptr error;
  bool done = false;
};

class ReadAheadPool {
 public:
  ReadAheadPool(int workers, AreaReading reading, const Settings& settings)
      : reading_(reading), settings_(settings), rules_(FilesBbsRulesOf(settings)) {
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  }

  // Stops the workers: a writer that failed leaves the areas not yet read.
  ~ReadAheadPool() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  size_t InFlight() const { return slots_.size(); }

  void Add(const FileCfgRecord& area) {
    auto slot = std::make_unique<Slot>();
    slot->area = area;
    {
      std::lock_guard lock(m_);
      todo_.push_back(slot.get());
      slots_.push_back(std::move(slot));
    }
    work_.notify_one();
  }

  // Waits for the oldest area and writes it.
  void WriteOldest(const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
    Slot& s = *slots_.front();
    {
      std::unique_lock lock(m_);
      ready_.wait(lock, [&] { return s.done; });
    }
    ShowCompileProgress(s.area.recordNumber, ListAreaName(s.area, settings_));
    if (s.error) std::rethrow_exception(s.error);
    WriteArea(s.area, *s.read, write);
    std::unique_ptr<Slot> written;
    std::lock_guard lock(m_);
    written = std::move(slots_.front());
    slots_.pop_front();
  }

 private:
  void Work() {
    for (;;) {
      Slot* s = nullptr;
      {
        std::unique_lock lock(m_);
        work_.wait(lock, [&] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        s = todo_.front();
        todo_.pop_front();
      }
      try {
        s->read = std::make_unique<AreaRead>(s->area, reading_, rules_, true);
      } catch (...) {
        s->error = std::current_exception();
      }
      {
        std::lock_guard lock(m_);
        s->done = true;
      }
      ready_.notify_all();
    }
  }

  const AreaReading reading_;
  const Settings& settings_;
  const FilesBbsRules rules_;
  std::mutex m_;
  std::condition_variable work_, ready_;
  std::deque<std::unique_ptr<Slot>> slots_;  // read or being read, oldest first
  std::deque<Slot*> todo_;                   // not taken by a worker yet
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

int ListReadWorkers() {
  const int set = g_workersSet.load();
  if (set > 0) return set;
  return std::clamp(plat::UsableCores(), 1, kMaxReadWorkers);
}

void SetListReadWorkers(int n) { g_workersSet.store(std::max(n, 0)); }

void ForEachAreaRead(const std::function<bool(const FileCfgRecord&)>& wanted, AreaReading reading,
                     const Settings& settings,
                     const std::function<void(const FileCfgRecord&, AreaRead&)>& write) {
  const int workers = ListReadWorkers();
  if (workers <= 1) {
    const FilesBbsRules rules = FilesBbsRulesOf(settings);
    ForEachBoardArea([&](const FileCfgRecord& area) {
      if (!wanted(area)) return;
      ShowCompileProgress(area.recordNumber, ListAreaName(area, settings));
      AreaRead read(area, reading, rules, false);
      WriteArea(area, read, write);
    });
    return;
  }
  // At least one area more in flight than there are workers, so that the
  // writer never waits for a worker that has nothing to read.
  ReadAheadPool pool(std::min(workers, kAreasInFlight - 1), reading, settings);
  ForEachBoardArea([&](const FileCfgRecord& area) {
    if (!wanted(area)) return;
    pool.Add(area);
    if (pool.InFlight() >= static_cast<size_t>(kAreasInFlight)) pool.WriteOldest(write);
  });
  while (pool.InFlight() > 0) pool.WriteOldest(write);
}
