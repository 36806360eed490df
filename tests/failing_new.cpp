// The program itself, but for an operator new that fails allocation number
// TRITABLE_FAIL_ALLOCATION (counted from 0 over the whole process, on every
// thread, from before main) and then creates the file TRITABLE_FAILED_MARK,
// so that a test can tell the allocation was reached.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

long failing() {
  static const long k = [] {
    const char* v = std::getenv("TRITABLE_FAIL_ALLOCATION");
    return v == nullptr ? -1L : std::strtol(v, nullptr, 10);
  }();
  return k;
}

std::atomic<long> made{0};

bool failNow() {
  if (failing() < 0 || made.fetch_add(1) != failing()) return false;
  if (const char* mark = std::getenv("TRITABLE_FAILED_MARK")) {
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  }
  return true;
}

void* allocate(std::size_t size) {
  return failNow() ? nullptr : std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// These replace the library's own, which GCC takes for the only pairs of
// allocation and release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
