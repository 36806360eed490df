/*
 * Hands one job at a time to threads that sleep between jobs. start() publishes the job under the
 * lock and wakes them, each runs its share with the lock released, and the last to finish wakes
 * wait(). A job must be finished before the next start(), which resets the busy count and the
 * failure flag they share.
 */
#include "work/work_crew.h"

#include <mutex>

WorkCrew::WorkCrew(unsigned threads) {
  try {
    threads_.reserve(threads);
    for (unsigned w = 0; w < threads; ++w)
      threads_.emplace_back(&WorkCrew::work, this, w);
  } catch (...) {
    // Fewer threads than asked for: the work is shared among those there are.
  }
}

WorkCrew::~WorkCrew() {
  {
    std::lock_guard<CrewLock> held(lock_);
    stop_ = true;
  }
  lock_.notifyAll(CrewLock::kJobStarted);
  for (std::thread& thread : threads_) thread.join();
}

void WorkCrew::start(const Job& job) {
  {
    std::lock_guard<CrewLock> held(lock_);
    job_ = &job;
    busy_ = size();
    failed_ = false;
    ++jobsStarted_;
  }
  lock_.notifyAll(CrewLock::kJobStarted);
}

bool WorkCrew::wait() {
  std::lock_guard<CrewLock> held(lock_);
  while (busy_ != 0) lock_.wait(CrewLock::kJobDone);
  return !failed_;
}

void WorkCrew::work(unsigned w) {
  // Comparing counts of starts, not job pointers, lets a thread run the same Job object again when
  // it is started twice, and find a job started before it first got here.
  std::uint64_t seen = 0;
  for (;;) {
    const Job* job;
    {
      std::lock_guard<CrewLock> held(lock_);
      while (!stop_ && jobsStarted_ == seen) lock_.wait(CrewLock::kJobStarted);
      // Stopping comes first: a thread that has not yet picked up a started job leaves without
      // running it.
      if (stop_) return;
      seen = jobsStarted_;
      job = job_;
    }
    bool ok = true;
    // An exception that left the thread's function would end the program, so it becomes the false
    // that wait() returns.
    try {
      (*job)(w);
    } catch (...) {
      ok = false;
    }
    std::lock_guard<CrewLock> held(lock_);
    failed_ = failed_ || !ok;
    if (--busy_ == 0) lock_.notifyOne(CrewLock::kJobDone);
  }
}
