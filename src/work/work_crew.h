#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "work/crew_lock.h"

// How the loader, the table writer and the picture share out their work. The
// defaults suit the machine; tests shrink the sizes to reach every seam with
// small files.
struct WorkPlan {
  unsigned threads = 1;                     // 1: all work on the calling thread
  std::size_t readBlock = 256 * 1024;       // the sequential reader's block
  std::size_t readBatch = 2 * 1024 * 1024;  // file bytes converted in one round
  std::uint32_t minPairs = 1u << 17;        // fewer pairs are read sequentially
  std::size_t minZeroBytes = 8u << 20;      // smaller arrays are zeroed sequentially
  std::size_t tableBatch = 256 * 1024;      // table bytes per thread and round
  std::uint64_t minTableBytes = 8u << 20;   // smaller tables are written sequentially

  // Pictures of fewer stored entries are drawn on the calling thread.
  std::uint64_t minPictureEntries = 1u << 18;
};

// The plan of this process: the machine's cores, at most fourteen, and
// rounds of the table that together take no more memory on more threads.
WorkPlan& workPlan();

// Threads that run one job at a time, each thread its own share, for the life
// of the object; none outlives it. When the system refuses threads the crew
// is smaller, possibly empty, and the caller does the work itself.
class WorkCrew {
 public:
  using Job = std::function<void(unsigned)>;

  explicit WorkCrew(unsigned threads);
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }
  // Starts job(w) on thread w for every w < size() and returns at once; `job`
  // must live until wait() returns.
  void start(const Job& job);
  // Waits for the started job; false when it threw on any thread.
  bool wait();

 private:
  void work(unsigned w);

  std::vector<std::thread> threads_;
  CrewLock lock_;
  const Job* job_ = nullptr;
  std::uint64_t round_ = 0;
  unsigned busy_ = 0;
  bool failed_ = false;
  bool stop_ = false;
};
