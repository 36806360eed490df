/*
 * Replaces the global operator new and delete so that a program can make chosen allocations fail.
 * The throwing and nothrow forms share one malloc-based helper, and the delete forms hand their
 * pointer to std::free, so both sides must change together.
 */
#include "support/failing_new.h"

#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t size) {
  // Zero becomes 1 because malloc(0) may return null, which the throwing form would report as
  // std::bad_alloc.
  return allocationFails() ? nullptr : std::malloc(size == 0 ? 1 : size);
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
