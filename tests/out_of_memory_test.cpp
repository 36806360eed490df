// Memory that runs out anywhere in a run: the k-th allocation from the start
// of the load fails, for k = 0, 1, 2, ... until a run makes fewer than k. A
// failed allocation also stands for a thread that cannot be started, and for
// the buffers the loader and the writer can do without. Each run must end
// with the same table, console and picture as a run without failures, or
// with "mem_alloc_err" and no results reported.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>

#include "app/options.h"
#include "app/run.h"
#include "matrix/lower_matrix.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "work/work_plan.h"

namespace {

// The allocations still to succeed before one fails; below zero, none fails.
std::atomic<long> allowance{-1};

bool failNow() {
  if (allowance.load() < 0) return false;
  return allowance.fetch_sub(1) == 0;
}

void* allocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

}  // namespace

// These replace the library's own, which GCC takes for the only pairs of
// allocation and release.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  void* p = failNow() ? nullptr : allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return failNow() ? nullptr : allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return failNow() ? nullptr : allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// The console, kept in room taken before the run, so that writing to it
// needs no allocation that could fail.
class Console : public std::streambuf {
 public:
  Console() { text_.reserve(1 << 16); }
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (text_.size() == text_.capacity()) return traits_type::eof();
    if (c != traits_type::eof()) text_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  std::string text_;
};

struct Outcome {
  std::string console, table, picture;
  bool failed = false;  // the allocation meant to fail was reached
};

// A matrix with stored zeros on and off the diagonal, dense enough for the
// table's rows to be formatted on threads.
std::string matrixFile() {
  const unsigned n = 40;
  std::string diag, starts = "0 ", pairs;
  unsigned nnz = 0;
  for (unsigned i = 1; i <= n; ++i) {
    diag += i % 9 == 0 ? "0 " : std::to_string(i) + ".5 ";
    for (unsigned j = 1; j < i; j += 1 + i % 3, ++nnz)
      pairs +=
          (j % 7 == 0 ? std::string("0") : std::to_string(j) + "e-" + std::to_string(i)) +
          " " + std::to_string(j) + "\n";
    starts += std::to_string(nnz) + " ";
  }
  return std::to_string(n) + "\n" + diag + "\n" + starts + "\n" + pairs;
}

// Every stage on three threads, in pieces small enough for many rounds.
WorkPlan threadedPlan() {
  WorkPlan plan;
  plan.threads = 3;
  plan.readBlock = 32;
  plan.readBatch = 100;
  plan.minPairs = 1;
  plan.minZeroBytes = 1;
  plan.tableFlush = 64;
  plan.tableShare = 300;
  plan.minTableBytes = 0;
  plan.minPictureEntries = 0;
  return plan;
}

// The load, the table and the picture as the run makes them, with
// allocation `failing` failing (none when it is negative).
Outcome run(const std::string& matrix, const WorkPlan& plan, long failing) {
  ScratchDir dir;
  writeText("filematr.dat", matrix);
  Options options;
  options.picture = true;
  Outcome outcome;
  Console console;
  std::streambuf* const previous = std::cout.rdbuf(&console);
  allowance = failing;
  try {
    LowerMatrix ob(plan);
    writeResults(ob, options);
  } catch (const FatalStop& stop) {
    std::cout << stop.message;
  }
  outcome.failed = failing >= 0 && allowance.load() < 0;
  allowance = -1;
  std::cout.rdbuf(previous);
  outcome.console = console.text();
  outcome.table = readBytes("output.txt");
  outcome.picture = readBytes("output.png");
  return outcome;
}

// Order 150, cells of 6 pixels: a picture with rings around its stored zeros.
std::string ringedMatrixFile() {
  const unsigned n = 150;
  std::string diag, starts = "0 ", pairs;
  unsigned nnz = 0;
  for (unsigned i = 1; i <= n; ++i) {
    diag += i == 75 ? "0 " : "1 ";
    for (unsigned j = 1; j < i; j += 37, ++nnz)
      pairs += std::string(j % 2 == 0 ? "0" : "2.5") + " " + std::to_string(j) + "\n";
    starts += std::to_string(nnz) + " ";
  }
  return std::to_string(n) + "\n" + diag + "\n" + starts + "\n" + pairs;
}

void expectTheSameResultsOrTheMemoryMessage(const std::string& matrix) {
  const WorkPlan plan = threadedPlan();
  const Outcome expected = run(matrix, plan, -1);
  ASSERT_NE(expected.console.find("picture is output.png\n"), std::string::npos);
  long sameResults = 0, memoryMessages = 0;
  for (long k = 0;; ++k) {
    const Outcome got = run(matrix, plan, k);
    if (!got.failed) break;
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    const std::string stop = "mem_alloc_err\n";
    if (got.console.size() >= stop.size() &&
        got.console.compare(got.console.size() - stop.size(), stop.size(), stop) == 0) {
      ++memoryMessages;
      EXPECT_EQ(got.console.find("picture is"), std::string::npos) << got.console;
      continue;
    }
    ++sameResults;
    EXPECT_EQ(got.console, expected.console);
    EXPECT_EQ(got.table, expected.table);
    EXPECT_EQ(got.picture, expected.picture);
  }
  // Both ways out were taken: some allocations can be done without.
  EXPECT_GT(sameResults, 0);
  EXPECT_GT(memoryMessages, 0);
}

TEST(OutOfMemory, AnyAllocationThatFailsGivesTheSameResultsOrTheMemoryMessage) {
  expectTheSameResultsOrTheMemoryMessage(matrixFile());
}

TEST(OutOfMemory, AnyAllocationThatFailsInAPictureWithRingsToo) {
  expectTheSameResultsOrTheMemoryMessage(ringedMatrixFile());
}

}  // namespace
