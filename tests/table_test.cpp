/*
 * Checks the written table and console output against stored fixtures at several flush sizes, and
 * the column layout on a small matrix with extreme values.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "matrix/lower_matrix.h"
#include "support/capture_console.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/tabulate.h"
#include "work/work_plan.h"

namespace {

// Each NAME.dat in the folder comes with the NAME.table and NAME.console it
// must give.
class TableFixture : public testing::TestWithParam<fs::path> {};

TEST_P(TableFixture, GivesItsTableAndZeroReports) {
  const fs::path base = fs::path(GetParam()).replace_extension();
  // Handed to the file a byte, a few bytes, a few cells and the usual amount
  // at a time.
  for (const std::size_t flush :
       {std::size_t{1}, std::size_t{7}, std::size_t{35}, WorkPlan{}.tableFlush}) {
    SCOPED_TRACE("flush size " + std::to_string(flush));
    WorkPlan plan;
    // The flush size may change only how the text is split into writes, so every size must give
    // the same table.
    plan.tableFlush = flush;
    const Tabulated got = tabulate(readText(base.string() + ".dat"), plan);
    EXPECT_EQ(got.table, platformExponents(readText(base.string() + ".table")));
    EXPECT_EQ(got.console, readText(base.string() + ".console"));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TableFixture,
                         testing::ValuesIn(fixtureFiles({"tables"}, ".dat")),
                         [](const auto& info) { return info.param.stem().string(); });

TEST(Table, EveryCellIsTenCharactersWideAndValuesNeverTouch) {
  const Tabulated got =
      tabulate("3\n-9.99e-300 -1e300 -123.456\n0 0 1 3\n-5e-5 1\n-0.5 1\n-1e100 2\n");
  std::istringstream lines(got.table);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.size(), 40u);
  // A row holds its label and the values up to the diagonal: row 1 has 2 cells and 20 characters,
  // row 3 has 4 and 40. A leading space in each cell keeps neighbours apart.
  for (std::size_t row = 1; row <= 3; ++row) {
    std::getline(lines, line);
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), 10 * (row + 1));
    for (std::size_t cell = 0; cell <= row; ++cell) EXPECT_EQ(line[10 * cell], ' ');
  }
  // The diagonal value -9.99e-300 rounds to -1.0E-299, nine characters, which leaves just one
  // space. Diagonal values carry a capital E, the others a small one.
  EXPECT_NE(got.table.find(" -1.0E-299"), std::string::npos);
  EXPECT_NE(got.table.find(" -1.0e+100"), std::string::npos);
}

}  // namespace
