#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

// The rules a matrix file must keep for a run to load it. The walk of the file
// (matrix_walk.h) asks those of the order and the row starts; the loader and
// the check ask those of the entry arrays and the columns, each of what the
// walk hands it; so the check finds an error in exactly the files a run
// refuses (with the messages of texts/texts.h).

// Whether an array of `count` elements of T fits in 4 GiB; no larger one is
// made, so that 32-bit and 64-bit builds accept the same files.
template <typename T>
bool arrayFits(std::uint64_t count) {
  return count <= std::numeric_limits<std::uint32_t>::max() / sizeof(T);
}

// The arrays of order n, the diagonal and the row starts, fit in 4 GiB each.
bool orderFits(std::uint32_t n);
// The arrays of `nnz` entries, their values and their columns, fit too.
bool entriesFit(std::uint32_t nnz);

// The bytes a file of order n holds at least after its order: n diagonal
// values and n+1 row starts take at least one character each, with
// whitespace before it.
std::uint64_t bytesForOrder(std::uint32_t n);
// The bytes that `file` holds after its first `used`, when its size is known
// beforehand: only a regular file's is, and not even one whose size the
// system gives as 0 (/proc).
std::optional<std::uint64_t> bytesAfter(const std::filesystem::path& file,
                                        std::uint64_t used);
// A file too short for its order is refused before its arrays take memory.
bool roomForOrder(std::optional<std::uint64_t> left, std::uint32_t n);

// The entry count, the last row start, lies in 0..n(n-1)/2.
bool entryCountFits(std::int64_t nnz, std::uint32_t n);

// What is wrong with the row start of a row, if anything, given the one
// before it (0 for the first row) and the entry count.
enum class RowStartFault { kNone, kOutside, kDecreasing };
RowStartFault rowStartFault(std::int64_t start, std::int64_t before, std::int64_t nnz);

// The first of the row starts rowStart[1..n] that does not fit, with
// rowStart[n+1] the entry count, which must fit first; row 0 when all fit.
struct RowStartCheck {
  std::uint32_t row = 0;
  RowStartFault fault = RowStartFault::kNone;
};
RowStartCheck firstRowStartFault(const std::int32_t* rowStart, std::uint32_t n);

// A column lies in 0..n: 0 is what the pairs that a file does not hold read.
inline bool columnFits(std::int32_t column, std::uint32_t n) {
  return column >= 0 && static_cast<std::uint32_t>(column) <= n;
}
