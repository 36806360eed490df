#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Everything the loader's pair loop leaves behind, and what further reading
// of the stream finds after it.
struct Outcome {
  std::vector<std::uint64_t> values;
  std::vector<std::int32_t> columns;
  std::ios_base::iostate state = std::ios_base::goodbit;
  std::vector<std::uint64_t> after;
  std::vector<std::ios_base::iostate> afterStates;
  std::uint32_t taken = 0;  // pairs that readPairs took
};

bool operator==(const Outcome& a, const Outcome& b);
std::ostream& operator<<(std::ostream& out, const Outcome& o);

std::uint64_t bits(double v);

// The loader's pair loop on `in` after a first number read alone, with
// readPairs first when threads > 1.
Outcome readPairs(std::istream& in, std::uint32_t count, unsigned threads,
                  std::size_t batch, std::size_t block);
Outcome readText(const std::string& text, std::uint32_t count, unsigned threads,
                 std::size_t batch, std::size_t block);
