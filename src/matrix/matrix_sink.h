#pragma once

#include <cstdint>

#include "matrix/pair_reader.h"

// A value as the walk of a matrix file read it: where its text began (a
// byte offset of the file, a byte order mark counted), and whether it is
// written as not zero but reads 0.0, too small for a double.
struct ValueRead {
  double value = 0.0;
  std::uint64_t at = 0;
  bool underflowed = false;
};

// What a walk of a matrix file (matrix_walk.h) hands on as it reads, in the
// file's order, for as long as it finds nothing that stops it: the order,
// each diagonal value, the row starts once all of them are read and found to
// fit, then the pairs, a span at a time as the pair reader hands them over
// (the places of their numbers with them), and the end of the pairs section.
// A walk that stops hands on nothing more. The loader's sink fills its
// arrays, the check's judges what it is handed.
class MatrixSink {
 public:
  virtual void order(std::uint32_t n) = 0;
  virtual void diagonal(std::uint32_t i, const ValueRead& value) = 0;  // i = 1..n
  // rowStart[0..n+1] ([0] is 0, [n+1] the entry count); they stay where
  // they are until the walk ends.
  virtual void rowStarts(const std::int32_t* rowStart) = 0;
  virtual void pairs(const PairSpan& pairs) = 0;
  // The pairs section ends at byte `at` of the file: after its last pair
  // (past some of the whitespace after it, where the pairs were converted in
  // batches), or where the text ended before it.
  virtual void pairsEnd(std::uint64_t at) = 0;

 protected:
  ~MatrixSink() = default;
};
