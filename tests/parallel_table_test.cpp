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

struct RandomMatrix {
  std::string file;
  std::uint32_t n = 0;
  std::uint64_t pairs = 0;
};

// A matrix with stored zeros on and off the diagonal, -0.0, columns out of
// order, repeated, 0 or not below the row, empty rows, and rows long and short
// beside the shares' sizes.
RandomMatrix randomMatrix(std::mt19937& random) {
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
  return RandomMatrix{matrix.text(), n, matrix.pairs()};
}

TEST(ParallelTable, WritesTheSameTableAndReportsWhateverTheShares) {
  std::mt19937 random(17);
  for (int round = 0; round < 30; ++round) {
    const RandomMatrix m = randomMatrix(random);
    SCOPED_TRACE("round " + std::to_string(round) + ":\n" + m.file);
    const Tabulated expected = tabulate(m.file);
    for (unsigned threads : {2u, 3u, 8u}) {
      for (std::size_t share : {1, 35, 300, 5000}) {
        SCOPED_TRACE("threads " + std::to_string(threads) + ", share bytes " +
                     std::to_string(share));
        WorkPlan plan;
        plan.threads = threads;
        plan.tableShare = share;
        plan.tableFlush = share;
        plan.minTableBytes = 0;
        plan.maxCellsPerEntry = 1u << 20;  // one entry is enough
        const Tabulated actual = tabulate(m.file, plan);
        EXPECT_EQ(expected.table, actual.table);
        EXPECT_EQ(expected.console, actual.console);
        // The crew formats the rows that fit in a share: every row in 5000
        // bytes, row 1 in 35, none in one byte, which leaves them all to the
        // calling thread. A table of blank cells alone is not worth threads.
        if (m.pairs == 0 || share == 1) {
          EXPECT_EQ(actual.crewRows, 0u);
        } else if (share == 5000) {
          EXPECT_EQ(actual.crewRows, m.n);
        } else {
          EXPECT_GE(actual.crewRows, 1u);
          EXPECT_LE(actual.crewRows, m.n);
        }
      }
    }
  }
}

}  // namespace
