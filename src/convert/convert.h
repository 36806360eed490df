#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "work/work_plan.h"

// tritable --convert IN OUT: IN (UTF-8 names, as OUT) is read as Matrix
// Market when its first bytes are "%%MatrixMarket" (after a UTF-8 byte order
// mark, if any) and OUT is written as a matrix file; any other IN is read
// exactly as a run reads the matrix file, with the check's findings, and OUT
// is written as Matrix Market. With `lower`, the entries above the diagonal
// of a general Matrix Market matrix are left out instead of held to those
// below them.
//
// OUT is written beside itself under a name of its own and takes its place
// only once it is complete: a conversion that fails leaves an existing OUT as
// it was, and one that would write IN itself, under any name, is refused
// before anything is written. Writes to `console` "OUT: converted from IN
// (...)" and returns 0; or the findings, "OUT: open file error", "OUT: write
// error" or "mem_alloc_err", and returns 1.
//
// How the work went, for the tests: what was done on threads.
struct ConvertWork {
  std::uint64_t entriesOnCrew = 0;   // Matrix Market entries read on the crew
  std::uint64_t roundsOnCrew = 0;    // rounds of output formatted on the crew
  std::uint64_t writesOnThread = 0;  // writes of OUT on a thread of their own
  unsigned passes = 0;  // readings of Matrix Market data: two for entries in row order
  bool asRead = false;  // OUT written as the Matrix Market file was read
};
int convertFile(const std::string& in, const std::string& out, bool lower,
                const WorkPlan& plan, std::ostream& console, ConvertWork* work = nullptr);
