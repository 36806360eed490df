#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "work/crew_lock.h"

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
  // Waits for the started job; false when it threw on any thread. At once,
  // with the last job's result, when none is running.
  bool wait();

 private:
  void work(unsigned w);

  std::vector<std::thread> threads_;
  CrewLock lock_;
  const Job* job_ = nullptr;
  std::uint64_t jobsStarted_ = 0;  // a thread runs the job once for each
  unsigned busy_ = 0;
  bool failed_ = false;
  bool stop_ = false;
};

// Waits for the crew's job when it goes out of scope: whichever way a function
// leaves after starting one (an exception above all), no thread is still at
// work on the data that the function's scope owns.
class CrewWait {
 public:
  explicit CrewWait(WorkCrew& crew) : crew_(crew) {}
  ~CrewWait() { crew_.wait(); }
  CrewWait(const CrewWait&) = delete;
  CrewWait& operator=(const CrewWait&) = delete;

 private:
  WorkCrew& crew_;
};
