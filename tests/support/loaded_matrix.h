#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// A matrix file as a run loads it: what LowerMatrix holds once it has loaded
// the file, values as bits (so that -0.0 is not 0.0), or the run's refusal.
// The program that loads links the fatal stop that throws.
struct LoadedMatrix {
  std::string refusal;
  std::uint32_t n = 0;
  std::vector<std::uint64_t> diag;     // rows 1..n
  std::vector<std::int32_t> rowStart;  // rows 1..n+1
  std::vector<std::uint64_t> values;
  std::vector<std::int32_t> columns;
};

LoadedMatrix loadMatrix(const std::filesystem::path& file);
// The same matrix with each row's entries in column order.
LoadedMatrix inColumnOrder(LoadedMatrix m);

bool operator==(const LoadedMatrix& a, const LoadedMatrix& b);
std::ostream& operator<<(std::ostream& out, const LoadedMatrix& m);
