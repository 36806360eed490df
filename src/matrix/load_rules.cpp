/*
 * Keeps no state, so the order of the tests is the caller's. Array limits come before the bytes
 * left in the file, and the entry count before the row starts, which are judged against it. A file
 * system error counts as an unknown size.
 */
#include "matrix/load_rules.h"

#include <system_error>

bool orderFits(std::uint32_t n) {
  return arrayFits<double>(std::uint64_t{n} + 1) &&
         arrayFits<std::int32_t>(std::uint64_t{n} + 2);
}

bool entriesFit(std::uint32_t nnz) {
  return arrayFits<double>(std::uint64_t{nnz} + 1) &&
         arrayFits<std::int32_t>(std::uint64_t{nnz} + 1);
}

// Order 3 has 3 + 4 numbers at two bytes each: 14.
std::uint64_t bytesForOrder(std::uint32_t n) { return 4 * std::uint64_t{n} + 2; }

std::optional<std::uint64_t> bytesAfter(const std::filesystem::path& file,
                                        std::uint64_t used) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // A size of 0 is what the system gives for /proc files whatever they hold.
  if (error || size == 0) return std::nullopt;
  // A file shorter than `used` has 0 left, not a wrapped difference.
  return size > used ? size - used : 0;
}

bool roomForOrder(std::optional<std::uint64_t> left, std::uint32_t n) {
  // An unknown size refuses nothing.
  return !left || *left >= bytesForOrder(n);
}

bool entryCountFits(std::int64_t nnz, std::uint32_t n) {
  // An order that passed orderFits is below 2^29, so the product cannot overflow; order 0 gives 0.
  const std::int64_t cells = std::int64_t{n} * (std::int64_t{n} - 1) / 2;
  return nnz >= 0 && nnz <= cells;
}

RowStartFault rowStartFault(std::int64_t start, std::int64_t before, std::int64_t nnz) {
  if (start < 0 || start > nnz) return RowStartFault::kOutside;
  if (start < before) return RowStartFault::kDecreasing;
  return RowStartFault::kNone;
}

RowStartCheck firstRowStartFault(const std::int32_t* rowStart, std::uint32_t n) {
  const std::int64_t nnz = rowStart[std::uint64_t{n} + 1];
  for (std::uint32_t i = 1; i <= n; ++i) {
    const RowStartFault fault =
        rowStartFault(rowStart[i], i == 1 ? 0 : rowStart[i - 1], nnz);
    if (fault != RowStartFault::kNone) return {i, fault};
  }
  return {};
}
