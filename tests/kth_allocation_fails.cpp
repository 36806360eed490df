// The program itself, but for an operator new (support/failing_new.cpp) that
// fails allocation number TRITABLE_FAIL_ALLOCATION (counted from 0 over the
// whole process, on every thread, from before main) and then creates the
// file TRITABLE_FAILED_MARK, so that a test can tell the allocation was
// reached.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "support/failing_new.h"

namespace {

long failing() {
  static const long k = [] {
    const char* v = std::getenv("TRITABLE_FAIL_ALLOCATION");
    return v == nullptr ? -1L : std::strtol(v, nullptr, 10);
  }();
  return k;
}

std::atomic<long> made{0};

}  // namespace

bool allocationFails() {
  if (failing() < 0 || made.fetch_add(1) != failing()) return false;
  if (const char* mark = std::getenv("TRITABLE_FAILED_MARK")) {
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  }
  return true;
}
