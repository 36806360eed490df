#pragma once

#include <cstdint>

#include "matrix/number_scanner.h"
#include "work/work_plan.h"

// The pairs section of the matrix file: up to `count` pairs, pair k read as
// `numbers >> value >> column`, ending early only when the input runs out.
// The stream's state afterwards, and whatever further reading finds, are
// those of the extractions one by one. When the plan has threads for at least
// plan.minPairs pairs, batches of plain numbers are converted on them first
// (pair_reader.cpp). The pairs go to a sink: the walk of the file
// (matrix_walk.h) gives the rooms and hands each span on to its own sink.

// Where the numbers of some converted pairs begin in the file (byte offsets,
// as NumberScanner::lastStart), found only when asked: number 2p is the value
// of the pairs' p-th, 2p + 1 its column.
class NumberPlaces {
 public:
  virtual std::uint64_t at(std::uint64_t number) const = 0;

 protected:
  ~NumberPlaces() = default;
};

// Pairs first .. first + count - 1 of the section, all read.
struct PairSpan {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  const double* values = nullptr;
  const std::int32_t* columns = nullptr;
  // False when the input ended between the last pair's value and its column,
  // which then reads 0.
  bool lastHasColumn = true;
  // True when the last pair's value is written as not zero but is too small
  // for a double, and reads 0.0 (NumberScanner::lastUnderflowed); only an
  // extraction meets those.
  bool lastUnderflowed = false;
  const NumberPlaces* places = nullptr;
};

// What the reader converts the pairs into, and hands them to once they are
// read. Both are called on the reader's own thread.
class PairSink {
 public:
  struct Room {
    double* values;
    std::int32_t* columns;
  };
  // Room for pairs first .. first + count - 1. The reader asks for the next
  // room before it hands over the pairs of this one, which must stay where
  // they are until then.
  virtual Room room(std::uint32_t first, std::uint32_t count) = 0;
  // Pairs are read, each span in turn. A room that is not taken is given
  // again for the same pairs, which are then read one at a time.
  virtual void take(const PairSpan& pairs) = 0;

 protected:
  ~PairSink() = default;
};

// How the reading of a section went.
struct PairsRead {
  std::uint32_t batched = 0;  // pairs converted in batches on threads
  // When an extraction failed: its number, 2k for the value of pair k, 2k + 1
  // for its column.
  std::uint64_t failedNumber = 0;
};

PairsRead readPairs(NumberScanner& numbers, PairSink& sink, std::uint32_t count,
                    const WorkPlan& plan);

// The loader's sink: pair k into values[k] and columns[k]. When the input
// runs out, the pairs, or the half of one, that the file does not hold are
// set to 0.0 and column 0, so nothing needs to be in the arrays beforehand;
// after a number that does not read, the pairs past it are left as they are.
PairsRead readPairs(NumberScanner& numbers, double* values, std::int32_t* columns,
                    std::uint32_t count, const WorkPlan& plan);
