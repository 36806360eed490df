/*
 * Builds matrix text from a seeded generator, so the same arguments repeat the same file with the
 * same standard library.
 */
#include "support/random_matrix.h"

#include <random>

std::string randomMatrix(std::uint32_t n, double density, bool odd, unsigned pattern) {
  std::mt19937 random(pattern);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const char* const values[] = {"1.5", "-2", "0", "7e300", "-0.0", "3.25", "-1e-300"};
  std::string diag, starts = "0 ", pairs;
  std::uint64_t nnz = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    diag += unit(random) < 0.02 ? "0 " : "4.5 ";
    for (std::uint32_t j = 1; j < i; ++j) {
      if (unit(random) >= density) continue;
      std::uint32_t column = j;
      // Without odd no number is drawn here, since && stops first.
      if (odd && random() % 50 == 0) column = 1 + random() % n;
      pairs += std::string(values[random() % 7]) + " " + std::to_string(column) + "\n";
      ++nnz;
    }
    // Running totals: rows with 0, 1 and 2 pairs give 0 0 1 3.
    starts += std::to_string(nnz) + " ";
  }
  return std::to_string(n) + "\n" + diag + "\n" + starts + "\n" + pairs;
}
