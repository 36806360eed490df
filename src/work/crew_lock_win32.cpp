/*
 * Keeps a slim reader/writer lock, taken only in exclusive mode, and two condition variables
 * inside the lock's own bytes, built by the constructor and reached through parts().
 */
#include <windows.h>

#include <new>

#include "work/crew_lock.h"

struct CrewLock::Parts {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE conditions[2] = {CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT};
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

void CrewLock::lock() { AcquireSRWLockExclusive(&parts().lock); }

void CrewLock::unlock() { ReleaseSRWLockExclusive(&parts().lock); }

void CrewLock::wait(Condition condition) {
  // Gives up the lock and sleeps in one step, so a notification between the two is not lost. Flags
  // of 0 mean the lock is held in exclusive mode, as lock() takes it.
  SleepConditionVariableSRW(&parts().conditions[condition], &parts().lock, INFINITE, 0);
}

void CrewLock::notifyOne(Condition condition) {
  WakeConditionVariable(&parts().conditions[condition]);
}

void CrewLock::notifyAll(Condition condition) {
  WakeAllConditionVariable(&parts().conditions[condition]);
}
