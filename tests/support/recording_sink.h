#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "matrix/matrix_sink.h"

// Everything a walk of a matrix file hands a sink, in the order handed: each
// part as a letter (o the order, d a diagonal value, r the row starts, p a
// span of pairs, e the end of the pairs), and the numbers with their places.
// `inOrder` is false once a part comes where it may not: out of the file's
// order, twice, or pairs that do not follow those before.
class RecordingSink final : public MatrixSink {
 public:
  struct Number {
    double value = 0.0;
    std::uint64_t at = 0;
    bool underflowed = false;
  };

  void order(std::uint32_t n) override;
  void diagonal(std::uint32_t i, const ValueRead& value) override;
  void rowStarts(const std::int32_t* rowStart) override;
  void pairs(const PairSpan& pairs) override;
  void pairsEnd(std::uint64_t at) override;

  std::string parts;
  bool inOrder = true;
  std::uint32_t n = 0;
  std::vector<Number> diagonalValues;
  std::vector<std::int32_t> rowStart;  // [0..n+1]
  // Number 2k is pair k's value, 2k + 1 its column; a value alone ends them.
  std::vector<Number> pairNumbers;
  std::uint64_t end = 0;

 private:
  void part(char letter);
};
