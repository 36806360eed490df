#pragma once

// The work crew's lock and the two conditions it waits on, the platform's own.
// On Windows they are the system's slim reader/writer lock and condition
// variables, which wait without a kernel object: the standard ones of the
// MinGW-w64 runtime wait on kernel events and semaphores, and under Wine each
// of those waits and wake-ups is a call to its server, so that handing a job
// to fourteen threads took 1.5 ms instead of 0.2.
class CrewLock {
 public:
  enum Condition { kJobStarted, kJobDone };

  CrewLock();
  ~CrewLock();
  CrewLock(const CrewLock&) = delete;
  CrewLock& operator=(const CrewLock&) = delete;

  void lock();
  void unlock();
  // Waits, with the lock held, until `condition` is notified (or spuriously);
  // the lock is held again on return.
  void wait(Condition condition);
  void notifyOne(Condition condition);
  void notifyAll(Condition condition);

 private:
  struct Parts;
  Parts& parts();

  // Room for the platform's objects, which must not move once in use. The
  // alignment is a number, not std::max_align_t's: 32-bit MinGW-w64 has two
  // of those, 8 and 16, and which a file sees depends on what it includes
  // first, so that files would not agree on this class's layout.
  alignas(16) unsigned char storage_[256];
};
