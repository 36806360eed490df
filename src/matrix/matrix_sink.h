#pragma once

#include <cstdint>

#include "matrix/pair_reader.h"

// What a reading of a matrix file hands on as it reads, in the file's order,
// for as long as the file holds nothing that a run refuses: the order, each
// diagonal value, the row starts once all of them are read and found to fit,
// then the pairs, a span at a time as the pair reader hands them over (the
// places of their numbers with them), and the end of the pairs section. A
// reading that finds what a run refuses hands on nothing more.
class MatrixSink {
 public:
  virtual void order(std::uint32_t n) = 0;
  virtual void diagonal(std::uint32_t i, double value) = 0;  // i = 1..n
  // rowStart[0..n+1] as the loader holds them ([0] is 0, [n+1] the entry
  // count); they stay where they are until the reading ends.
  virtual void rowStarts(const std::int32_t* rowStart) = 0;
  virtual void pairs(const PairSpan& pairs) = 0;
  // The pairs section ends at byte `at` of the file: after its last pair,
  // or where the text ended before it.
  virtual void pairsEnd(std::uint64_t at) = 0;

 protected:
  ~MatrixSink() = default;
};
