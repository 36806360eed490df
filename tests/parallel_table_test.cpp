#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "matrix/lower_matrix.h"
#include "support/capture_console.h"
#include "support/files.h"
#include "support/matrix_text.h"
#include "support/tabulate.h"
#include "work/work_plan.h"

namespace {

// A matrix with stored zeros on and off the diagonal, -0.0, columns out of
// order, repeated, 0 or not below the row, empty rows, and rows long and short
// beside the shares' sizes.
std::string matrixFile(std::mt19937& random) {
  const std::uint32_t n = 1 + random() % 70;
  const char* const values[] = {"0",     "-0.0",   "1.25", "-9.96e-300", "9.95",
                                "1e300", "-4.5e7", "3",    "0.0",        "-1"};
  MatrixText matrix(n);
  for (std::uint32_t i = 1; i <= n; ++i) {
    matrix.diagonal(i, values[random() % 10]);
    const std::uint32_t entries = i < 2 || random() % 5 == 0 ? 0 : random() % i;
    const auto room = static_cast<std::uint32_t>(n * (n - 1) / 2 - matrix.pairs());
    for (std::uint32_t e = 0; e < std::min(entries, room); ++e) {
      std::uint32_t column = 1 + (e * (i - 1)) / std::max(entries, 1u);
      if (random() % 17 == 0) column = random() % (n + 1);
      matrix.pair(i, values[random() % 10], column);
    }
  }
  return matrix.text();
}

TEST(ParallelTable, WritesTheSameTableAndReportsWhateverTheShares) {
  std::mt19937 random(17);
  for (int round = 0; round < 30; ++round) {
    const std::string file = matrixFile(random);
    SCOPED_TRACE("round " + std::to_string(round) + ":\n" + file);
    const Tabulated expected = tabulate(file);
    for (unsigned threads : {2u, 3u, 8u}) {
      for (std::size_t share : {1, 35, 300, 5000}) {
        SCOPED_TRACE("threads " + std::to_string(threads) + ", share bytes " +
                     std::to_string(share));
        WorkPlan plan;
        plan.threads = threads;
        plan.tableShare = share;
        plan.tableFlush = share;
        plan.minTableBytes = 0;
        const Tabulated actual = tabulate(file, plan);
        EXPECT_EQ(expected.table, actual.table);
        EXPECT_EQ(expected.console, actual.console);
      }
    }
  }
}

}  // namespace
