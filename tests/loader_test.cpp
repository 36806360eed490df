#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "matrix/lower_matrix.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "support/matrix_text.h"
#include "support/paths.h"
#include "support/refusals.h"
#include "support/texts.h"

namespace {

// Loads `text` as "filematr.dat" in a fresh working directory.
struct Load {
  explicit Load(const std::string& text) {
    writeText("filematr.dat", text);
    matrix = std::make_unique<LowerMatrix>(WorkPlan{});
  }
  ScratchDir dir;
  std::unique_ptr<LowerMatrix> matrix;
};

// The fatal stop's message, or "" when the load succeeds.
std::string loadFailure(const std::string& text) {
  try {
    Load load(text);
  } catch (const FatalStop& stop) {
    return stop.message;
  }
  return "";
}

std::vector<double> offValues(const LowerMatrix& m) {
  return std::vector<double>(m.offVal, m.offVal + m.nnz + 1);
}
std::vector<int> offColumns(const LowerMatrix& m) {
  return std::vector<int>(m.offCol, m.offCol + m.nnz + 1);
}

TEST(Loader, ReadsTheCompressedRowsExample) {
  Load load("3\n4.0 5.0 6.0\n0 0 1 2\n-1.0 1\n-2.0 2\n");
  const LowerMatrix& m = *load.matrix;
  EXPECT_STREQ(m.fileName, "filematr.dat");
  EXPECT_EQ(m.n, 3u);
  EXPECT_EQ(m.nnz, 2u);
  EXPECT_EQ(std::vector<double>(m.diag, m.diag + 4), (std::vector<double>{0, 4, 5, 6}));
  EXPECT_EQ(std::vector<int>(m.rowStart, m.rowStart + 5),
            (std::vector<int>{0, 0, 0, 1, 2}));
  EXPECT_EQ(offValues(m), (std::vector<double>{-1, -2, 0}));
  EXPECT_EQ(offColumns(m), (std::vector<int>{1, 2, 0}));
}

TEST(Loader, PairsTheFileDoesNotHoldKeepZeroAndColumnZero) {
  // All pairs missing, one half pair, and trailing text after the last pair.
  Load none("3\n4 5 6\n0 0 1 2\n");
  EXPECT_EQ(offValues(*none.matrix), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(offColumns(*none.matrix), (std::vector<int>{0, 0, 0}));

  Load half("3\n4 5 6\n0 0 1 2\n-1.0 1\n-2.5");
  EXPECT_EQ(offValues(*half.matrix), (std::vector<double>{-1, -2.5, 0}));
  EXPECT_EQ(offColumns(*half.matrix), (std::vector<int>{1, 0, 0}));

  Load trailing("3\n4 5 6\n0 0 1 2\n-1 1\n-2 2\nnot part of the matrix\n");
  EXPECT_EQ(offColumns(*trailing.matrix), (std::vector<int>{1, 2, 0}));
}

TEST(Loader, TheLastNumberMayEndTheFile) {
  for (const char* text : {"1\n7\n0 0", "0\n0", "3\n4 5 6\n0 0 1 2\n-1 1\n-2 2"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(loadFailure(text), "");
  }
  Load load("1\n7.5\n0 0");
  EXPECT_EQ(load.matrix->diag[1], 7.5);
  EXPECT_EQ(load.matrix->nnz, 0u);
}

TEST(Loader, OrderZeroHoldsOneDiagonalAndTwoRowStartElements) {
  Load load("0\n0\n");
  EXPECT_EQ(load.matrix->n, 0u);
  EXPECT_EQ(load.matrix->nnz, 0u);
  EXPECT_EQ(load.matrix->diag[0], 0.0);
  EXPECT_EQ(load.matrix->rowStart[1], 0);
}

TEST(Loader, KeepsLayoutsTheTableShowsAsTheyAre) {
  // A first row start other than 0, and columns out of order or on the diagonal.
  Load load("3\n4 5 6\n1 1 1 3\n9 1\n-1 2\n-2 3\n");
  EXPECT_EQ(load.matrix->rowStart[1], 1);
  EXPECT_EQ(offColumns(*load.matrix), (std::vector<int>{1, 2, 3, 0}));
}

TEST(Loader, ReadsNumbersInTheClassicFormsWhateverTheSpacing) {
  Load load("2 +1.5e0\t-.25\r\n\n  0 0\v\f1 -3E-1 1");
  EXPECT_EQ(load.matrix->diag[1], 1.5);
  EXPECT_EQ(load.matrix->diag[2], -0.25);
  EXPECT_EQ(load.matrix->offVal[0], -0.3);
}

TEST(Loader, AByteOrderMarkTakesNoneOfTheRoomTheOrderNeeds) {
  // The shortest files for their order, with and without a mark before them.
  for (const std::string text : {"1\n7\n0 0", "0\n0"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(loadFailure(text), "");
    EXPECT_EQ(loadFailure("\xEF\xBB\xBF" + text), "");
  }
}

TEST(Loader, MissingMatrixFileLeavesOutputUntouched) {
  ScratchDir dir;
  writeText("output.txt", "an earlier table\n");
  try {
    LowerMatrix m{WorkPlan{}};
    FAIL() << "loaded without a matrix file";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, kMatrixOpenError);
  }
  EXPECT_EQ(readText("output.txt"), "an earlier table\n");
}

// The file a run names is loaded by its name, which fileName holds whole or
// not at all: a name one byte too long is refused by its whole name, even
// where the name cut to fit is a matrix file that would load.
TEST(Loader, TakesTheNamedFileWholeOrRefusesItUncut) {
  ScratchDir dir;
  std::string longest;  // 511 bytes, the most fileName holds
  for (int i = 0; i < 5; ++i) longest += std::string(100, 'd') + "/";
  longest += "matrix";
  ASSERT_EQ(longest.size(), 511u);
  const std::string longer = longest + ".dat";
  std::error_code error;
  fs::create_directories(fs::path(longest).parent_path(), error);
  writeText(longest, "1\n7\n0 0\n");
  const bool made = readText(longest) == "1\n7\n0 0\n";

  try {
    LowerMatrix m(WorkPlan{}, nullptr, longer.c_str());
    FAIL() << "loaded " << m.fileName;
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, longer + ": open file error\n");
  }
  EXPECT_FALSE(fs::exists("output.txt"));
  if (!made) GTEST_SKIP() << "this system takes no path of 511 bytes: the refusal alone";
  const LowerMatrix m(WorkPlan{}, nullptr, longest.c_str());
  EXPECT_EQ(m.fileName, longest);
  EXPECT_EQ(m.diag[1], 7.0);
}

TEST(Loader, RefusesAnEntryCountNoArrayCanHold) {
  // 65537 rows leave room for 2147483647 entries, whose arrays exceed 4 GiB.
  EXPECT_EQ(loadFailure(MatrixText(65537).entryCount(2147483647).text()), kMemAllocError);
}

// Each file in these folders is named after its defect and must be refused
// with the folder's message, leaving an empty table behind.
class RefusedFile : public testing::TestWithParam<fs::path> {};

TEST_P(RefusedFile, StopsWithItsMessageBeforeAnyTable) {
  const fs::path file = GetParam();
  const std::string message = refusalOfFixture(file);
  ScratchDir dir;
  fs::copy_file(file, "filematr.dat");
  try {
    LowerMatrix m{WorkPlan{}};
    FAIL() << "loaded " << file;
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, message);
  }
  EXPECT_TRUE(fs::exists("output.txt"));
  EXPECT_EQ(fs::file_size("output.txt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RefusedFile,
                         testing::ValuesIn(fixtureFiles({"mem_alloc_err",
                                                         "read_data_error"})),
                         [](const auto& info) { return fixtureName(info.param); });

}  // namespace
