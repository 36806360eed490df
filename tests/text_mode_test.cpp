#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/matrix_text.h"
#include "support/paths.h"
#include "support/program_test.h"
#include "support/strings.h"
#include "support/texts.h"

namespace {

// The same program built on the C runtime's own text mode.
const fs::path kReference = TRITABLE_TEXT_MODE_REFERENCE;

#ifdef _WIN32
// The Microsoft runtime's text mode ends a file at its first Ctrl-Z. The
// viewer, Notepad, is kept from starting under Wine (tests/CMakeLists.txt).
const bool kCtrlZEndsText = true;
#else
const bool kCtrlZEndsText = false;
#endif

struct Outcome {
  int status;
  std::string console, errors, table;
};

// Whole runs that reach the viewer: one that ends at once stands in for it.
class TextMode : public ProgramTest {
 protected:
  // Each run from a directory that holds only its matrix.
  Outcome run(const fs::path& program, const std::string& text) {
    fs::remove(dir.path() / "output.txt");
    matrix(text);
    const RunResult r = runProgram(program, options());
    return {r.status, r.console, r.errors, readBytes(dir.path() / "output.txt")};
  }
  void expectSame(const std::string& text) {
    const Outcome expected = run(kReference, text);
    const Outcome actual = run(programPath(), text);
    EXPECT_EQ(expected.status, actual.status);
    EXPECT_EQ(expected.console, actual.console);
    EXPECT_EQ(expected.errors, actual.errors);
    EXPECT_TRUE(expected.table == actual.table)
        << "tables of " << expected.table.size() << " and " << actual.table.size()
        << " bytes differ at byte "
        << std::mismatch(expected.table.begin(), expected.table.end(),
                         actual.table.begin(), actual.table.end())
                   .first -
               expected.table.begin();
  }
};

struct Case {
  std::string name;
  std::string matrix;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char kExample[] = "3\n4.0 5.0 6.0\n0 0 1 2\n-1.0 1\n-2.0 2\n";

// A matrix whose pairs are read and whose table is written on threads, with
// CR LF line ends: rows from the last one up hold as many entries as fit
// below the diagonal.
MatrixText manyPairs() {
  const std::uint32_t n = 1400, nnz = 131100;
  MatrixText matrix(n);
  matrix.lineEnd("\r\n");
  std::vector<std::uint32_t> entries(n + 1, 0);
  std::uint32_t left = nnz;
  for (std::uint32_t i = n; i >= 1 && left > 0; --i) {
    entries[i] = std::min(left, i - 1);
    left -= entries[i];
  }
  char value[32];
  std::uint32_t k = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    matrix.diagonal(i, std::to_string(i % 97 + 1) + ".5");
    for (std::uint32_t j = i - entries[i]; j < i; ++j, ++k) {
      std::snprintf(value, sizeof value, "%.17g", 0.731058578630005 * (k % 1000 + 1));
      matrix.pair(i, value, j);
    }
  }
  return matrix;
}

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const fs::path& file :
       fixtureFiles({"mem_alloc_err", "read_data_error", "tables"}, ".dat"))
    all.push_back({fixtureName(file), readBytes(file)});
  all.push_back({"example", readBytes((sourceDir() / "examples") / "filematr.dat")});

  const std::string z = "\x1a";
  const std::vector<Case> generated = {
      {"CtrlZAtTheStart", z + kExample},
      {"CtrlZAfterAValue", "2\n1 2\n0 0 1\n5" + z + " 1\n"},
      {"CtrlZInsideADiagonalValue", "3\n4.0 5." + z + "0 6.0\n0 0 1 2\n-1.0 1\n-2.0 2\n"},
      {"CtrlZInsideAPairValue", "3\n4 5 6\n0 0 1 2\n-1.0 1\n-2." + z + "5 2\n"},
      {"CtrlZInsideAColumn", "3\n4 5 6\n0 0 1 2\n-1.0 1\n-2.0 1" + z + "2\n"},
      {"CtrlZBetweenAValueAndItsColumn", "3\n4 5 6\n0 0 1 2\n-1.0 1\n-2.0 " + z + "2\n"},
      {"CtrlZAmongTheRowStarts", "3\n4 5 6\n0 0 1" + z + " 2\n-1.0 1\n-2.0 2\n"},
      {"CtrlZRightAfterTheLastRowStart", "1\n7\n0 0" + z + "\n"},
      {"CtrlZRightAfterTheLastPair", "3\n4 5 6\n0 0 1 2\n-1.0 1\n-2.0 2" + z + "\n"},
      {"CtrlZAfterTheLastPair", kExample + z + "9 9 word\n"},
      {"CtrlZTwice", "3\n4 5 6\n0 0 1 2\n-1.0 1" + z + "\n-2.0 2" + z + "\n"},
      {"CtrlZAfterACarriageReturn", "3\n4 5 6\n0 0 1 2\r\n-1.0 1\r" + z + "\n-2.0 2\n"},
      {"CrLfLineEnds", replaced(kExample, "\n", "\r\n")},
      {"CrLfLineEndsAndCtrlZ", replaced(kExample, "\n", "\r\n") + z + "\r\n"},
      {"LoneCrLineEnds", replaced(kExample, "\n", "\r")},
      {"LfLineEnds", kExample},
      {"ManyPairs", manyPairs().text()},
      {"ManyPairsCtrlZInTheSecondBatch",
       manyPairs().cutAfterPairs(131000).trailing("1.25" + z + "7 3\r\n").text()},
      {"ManyPairsCtrlZInTheFirstBatch",
       manyPairs().cutAfterPairs(50000).trailing(z + "1.25 7\r\n").text()},
  };
  all.insert(all.end(), generated.begin(), generated.end());
  return all;
}

class TextModeCase : public TextMode, public testing::WithParamInterface<Case> {};

TEST_P(TextModeCase, BinaryFilesGiveWhatTextModeGives) { expectSame(GetParam().matrix); }

INSTANTIATE_TEST_SUITE_P(Files, TextModeCase, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The reference must itself be text mode: on Windows the file ends at its
// Ctrl-Z, so that what follows is never read; elsewhere Ctrl-Z is just a
// character that no number holds.
TEST_F(TextMode, CtrlZEndsTheMatrixFileOnWindowsOnly) {
  const Outcome cut = run(kReference, "2\n1 2\n0 0 1\n5\x1a 1\n");
  if (kCtrlZEndsText) {
    const Outcome shorter = run(kReference, "2\n1 2\n0 0 1\n5");
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.status, shorter.status);
    EXPECT_EQ(cut.console, shorter.console);
    EXPECT_EQ(cut.table, shorter.table);
  } else {
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(startsWith(cut.console, kReadDataError)) << cut.console;
  }
}

}  // namespace
