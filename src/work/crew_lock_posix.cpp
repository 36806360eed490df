/*
 * Keeps a standard mutex and two condition variables inside the lock's own bytes, built by the
 * constructor and reached through parts().
 */
#include <condition_variable>
#include <mutex>
#include <new>

#include "work/crew_lock.h"

struct CrewLock::Parts {
  std::mutex mutex;
  std::condition_variable conditions[2];
};

CrewLock::CrewLock() {
  static_assert(sizeof(Parts) <= sizeof storage_, "room for the parts");
  static_assert(alignof(Parts) <= alignof(CrewLock), "aligned for the parts");
  new (storage_) Parts();
}

CrewLock::~CrewLock() { parts().~Parts(); }

CrewLock::Parts& CrewLock::parts() {
  return *std::launder(reinterpret_cast<Parts*>(storage_));
}

void CrewLock::lock() { parts().mutex.lock(); }

void CrewLock::unlock() { parts().mutex.unlock(); }

void CrewLock::wait(Condition condition) {
  // The caller already holds the mutex, so it is adopted, not locked again. The release() after
  // the wait keeps `held` from unlocking it on the way out: the caller still owns it.
  std::unique_lock<std::mutex> held(parts().mutex, std::adopt_lock);
  parts().conditions[condition].wait(held);
  held.release();
}

void CrewLock::notifyOne(Condition condition) {
  parts().conditions[condition].notify_one();
}

void CrewLock::notifyAll(Condition condition) {
  parts().conditions[condition].notify_all();
}
