#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "matrix/lower_matrix.h"
#include "support/capture_console.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "support/mistake_change.h"
#include "support/pair_outcome.h"
#include "support/paths.h"
#include "support/texts.h"
#include "work/work_plan.h"

namespace {

// A matrix as meant: its diagonal and, row by row, its entries below the
// diagonal in column order, none of them zero.
struct Meant {
  std::string name;
  std::uint32_t n = 0;
  std::vector<double> diagonal;
  std::vector<std::vector<std::pair<std::int32_t, double>>> rows;  // rows[i - 1]
};

using Rows = std::vector<std::vector<std::pair<std::int32_t, double>>>;

// The file of `rows` with the meant matrix's order and diagonal.
WrittenFile written(const Meant& m, const Rows& rows) {
  WrittenFile file;
  file.n = m.n;
  file.diagonal = m.diagonal;
  file.rowStarts.push_back(0);
  for (const auto& row : rows) {
    for (const auto& [column, value] : row) {
      file.columns.push_back(column);
      file.values.push_back(value);
    }
    file.rowStarts.push_back(static_cast<std::int32_t>(file.values.size()));
  }
  return file;
}

WrittenFile written(const Meant& m) { return written(m, m.rows); }

// Each row with more entries, in column order.
Rows withEntries(const Rows& rows, const Rows& more) {
  Rows out = rows;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].insert(out[i].end(), more[i].begin(), more[i].end());
    std::sort(out[i].begin(), out[i].end());
  }
  return out;
}

// The entries above the diagonal that mirror those below: A(j,i) = A(i,j).
Rows mirrors(const Meant& m) {
  Rows upper(m.n);
  for (std::size_t i = 1; i <= m.n; ++i)
    for (const auto& [j, value] : m.rows[i - 1])
      upper[static_cast<std::size_t>(j) - 1].emplace_back(static_cast<std::int32_t>(i),
                                                          value);
  return upper;
}

// Each mistake as its writer makes it, from the matrix meant.
WrittenFile mistaken(const Meant& m, const std::string& kind) {
  WrittenFile file = written(m);
  if (kind == "columns-from-zero") {
    for (std::int32_t& column : file.columns) --column;  // SciPy's indices
  } else if (kind == "row-starts-from-one") {
    for (std::int32_t& start : file.rowStarts) ++start;  // Fortran's
  } else if (kind == "upper-triangle") {
    // Also the arrays of the lower triangle stored by columns, written as rows.
    file = written(m, mirrors(m));
  } else if (kind == "both-triangles") {
    file = written(m, withEntries(m.rows, mirrors(m)));
  } else if (kind == "diagonal-among-entries") {
    Rows diagonal(m.n);
    for (std::size_t i = 1; i <= m.n; ++i)
      diagonal[i - 1].emplace_back(static_cast<std::int32_t>(i), m.diagonal[i - 1]);
    file = written(m, withEntries(m.rows, diagonal));
  } else if (kind == "no-diagonal-section") {
    file.diagonalSection = false;
  } else if (kind == "no-entry-count") {
    file.entryCount = false;
    file.rowStarts.pop_back();
  } else if (kind == "count-after-order") {
    file.afterOrder = static_cast<std::uint32_t>(file.values.size());  // "n nnz"
  }
  return file;
}

// A matrix of order n, with each cell below the diagonal stored at the odds
// given, values of a few digits and either sign.
Meant randomMatrix(const std::string& name, std::uint32_t n, double odds,
                   unsigned start) {
  std::mt19937 random(start);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> digits(1, 99999);
  const auto value = [&] {
    return (unit(random) < 0.3 ? -1 : 1) * digits(random) / 64.0;
  };
  Meant m{name, n, {}, Rows(n)};
  for (std::uint32_t i = 1; i <= n; ++i) {
    m.diagonal.push_back(value());
    for (std::uint32_t j = 1; j < i; ++j)
      if (unit(random) < odds)
        m.rows[i - 1].emplace_back(static_cast<std::int32_t>(j), value());
  }
  return m;
}

std::vector<Meant> meantMatrices() {
  Meant example{"example", 6, {4.0, 4.5, 5.0, 5.5, 6.0, 2.0}, Rows(6)};
  example.rows[1] = {{1, -1.0}};
  example.rows[2] = {{2, -0.5}};
  example.rows[3] = {{1, -2.5}, {3, 0.25}};
  example.rows[4] = {{4, -0.03}};
  example.rows[5] = {{1, 1000.0}, {3, -7.5}, {5, 12.0}};
  return {example, randomMatrix("sparse", 40, 0.1, 7), randomMatrix("dense", 25, 0.9, 8)};
}

struct Checked {
  int status = -1;
  std::string console;
};

// tritable --check of `text` as "filematr.dat" in a scratch directory.
Checked check(const std::string& text, const WorkPlan& plan = WorkPlan{}) {
  ScratchDir dir;
  writeText(kMatrixFileName, text);
  std::ostringstream out;
  Checked checked;
  checked.status = checkFiles({kMatrixFileName}, false, plan, out);
  checked.console = out.str();
  return checked;
}

// The table and the zero reports a run gives of `text`.
std::string runTable(const std::string& text) {
  ScratchDir dir;
  writeText(kMatrixFileName, text);
  std::string reports;
  {
    LowerMatrix m(WorkPlan{});
    CaptureConsole console;
    m.writeTable();
    reports = console.text();
  }
  return reports + readText(kTableFileName);
}

const char kClean[] = "filematr.dat: 0 errors, 0 warnings\n";

// Whether a check's findings hold an error or a structural warning: all
// but zero and underflow.
bool structural(const std::string& console) {
  static const std::regex finding(R"(: (error|warning): .* \[([a-z-]+)\]$)");
  std::istringstream lines(console);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, finding) && m[2] != "zero" && m[2] != "underflow")
      return true;
  }
  return false;
}

// Each mistake, made by its writer from each matrix meant, gets its help and
// no other; the help's change gives a file that checks clean and that a run
// shows as the matrix meant.
TEST(MistakeHelp, NamesEachMistakeAndItsChangeMendsTheFile) {
  for (const Meant& m : meantMatrices()) {
    const std::string meantTable = runTable(written(m).text());
    for (const char* kind : kHelpKinds) {
      SCOPED_TRACE(m.name + ", " + kind);
      const std::string text = mistaken(m, kind).text();
      for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 16, 7)}) {
        const Checked got = check(text, plan);
        EXPECT_EQ(got.status, 1) << got.console;
        EXPECT_EQ(helpKinds(got.console), std::vector<std::string>{kind}) << got.console;
      }
      const std::optional<std::string> mended = changedText(text, kind, m.diagonal);
      ASSERT_TRUE(mended) << text;
      const Checked after = check(*mended);
      EXPECT_EQ(after.status, 0) << after.console;
      EXPECT_TRUE(after.console.find(kClean) != std::string::npos) << after.console;
      EXPECT_EQ(runTable(*mended), meantTable);
    }
  }
}

// The help comes after the file's other findings and before its summary,
// at the first place that shows the mistake.
TEST(MistakeHelp, ComesLastAtTheFirstPlaceOfTheMistake) {
  const Meant m = meantMatrices()[0];
  const Checked got = check(mistaken(m, "columns-from-zero").text());
  EXPECT_EQ(
      got.console,
      "filematr.dat:4:4: warning: the column of entry 1 of 8 (row 2) is 0: columns "
      "count from 1 [column-zero]\n"
      "filematr.dat:6:6: warning: the column of entry 3 of 8 (row 4) is 0: columns "
      "count from 1 [column-zero]\n"
      "filematr.dat:9:6: warning: the column of entry 6 of 8 (row 6) is 0: columns "
      "count from 1 [column-zero]\n"
      "filematr.dat:4:4: help: every column looks one less than it should be: "
      "columns count from 1; add 1 to every column [columns-from-zero]\n"
      "filematr.dat: order 6, 8 entries, 0 stored zeros, bandwidth 4, profile 10, 0 "
      "negative diagonal values\n"
      "filematr.dat: 0 errors, 3 warnings\n");
}

// Files that look like a mistake but are not quite it get no help: the
// change would leave a warning, or lose a value.
TEST(MistakeHelp, NoneWhereTheChangeWouldNotMendTheFile) {
  const Meant m = meantMatrices()[1];
  std::vector<std::pair<std::string, WrittenFile>> cases;
  {
    Rows upper = mirrors(m);
    upper[3].back().second += 1.0;  // one mirror of another value
    cases.emplace_back("a mirror that differs", written(m, withEntries(m.rows, upper)));
  }
  {
    Rows stray(m.n);
    stray[2] = {{9, 1.0}};
    stray[10] = {{30, 2.0}};
    stray[20] = {{21, 3.0}};
    cases.emplace_back("three stray entries above",
                       written(m, withEntries(m.rows, stray)));
  }
  {
    Rows diagonal(m.n);
    for (std::size_t i = 1; i <= m.n; ++i)
      diagonal[i - 1].emplace_back(static_cast<std::int32_t>(i),
                                   m.diagonal[i - 1] + (i == 17 ? 1.0 : 0.0));
    cases.emplace_back("a diagonal entry of another value",
                       written(m, withEntries(m.rows, diagonal)));
  }
  {
    WrittenFile file = written(m);
    file.columns[5] = 0;
    cases.emplace_back("one column 0 among columns from 1", file);
  }
  {
    Rows rows = mirrors(m);
    rows[30].emplace_back(2, 5.0);
    std::sort(rows[30].begin(), rows[30].end());
    cases.emplace_back("the upper triangle and one entry below", written(m, rows));
  }
  {
    Rows rows = mirrors(m);
    rows[4].push_back(rows[4].front());  // a cell given twice, apart
    cases.emplace_back("the upper triangle with a cell twice", written(m, rows));
  }
  {
    WrittenFile file = mistaken(m, "row-starts-from-one");
    file.values.pop_back();
    file.columns.pop_back();
    cases.emplace_back("row starts from 1 and a pair short", file);
  }
  {
    WrittenFile file = mistaken(m, "columns-from-zero");
    file.values.push_back(1.0);
    file.columns.push_back(1);
    cases.emplace_back("columns from 0 and text after the pairs", file);
  }
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const Checked got = check(file.text());
    EXPECT_EQ(got.status, 1) << got.console;
    EXPECT_TRUE(helpKinds(got.console).empty()) << got.console;
  }
}

// Files that SciPy's arrays, written as a converter writes them, give with
// each mistake (tests/data/mistakes, write_with_scipy.py made them once):
// each NAME.dat gets the help its NAME begins with, whose change gives a
// file that checks clean and that a run shows as NAME.meant, the matrix
// meant.
class ToolMistake : public testing::TestWithParam<fs::path> {};

TEST_P(ToolMistake, GetsItsHelpWhoseChangeGivesTheMatrixMeant) {
  const std::string name = GetParam().stem().string();
  std::string kind;
  for (const char* k : kHelpKinds) {
    std::string file = k;
    std::replace(file.begin(), file.end(), '-', '_');
    if (name.rfind(file, 0) == 0) kind = k;
  }
  ASSERT_NE(kind, "") << "the name begins with no help's kind";
  const std::string text = readBytes(GetParam());
  const std::string meant = readBytes(fs::path(GetParam()).replace_extension(".meant"));
  const Checked got = check(text);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(helpKinds(got.console), std::vector<std::string>{kind}) << got.console;
  const std::optional<WrittenFile> meantFile = readAs(meant, "");
  ASSERT_TRUE(meantFile);
  const std::optional<std::string> mended = changedText(text, kind, meantFile->diagonal);
  ASSERT_TRUE(mended);
  const Checked after = check(*mended);
  EXPECT_FALSE(structural(after.console)) << after.console;
  EXPECT_TRUE(helpKinds(after.console).empty()) << after.console;
  EXPECT_EQ(runTable(*mended), runTable(meant));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ToolMistake,
                         testing::ValuesIn(fixtureFiles({"mistakes"}, ".dat")),
                         [](const auto& info) { return info.param.stem().string(); });

// Every fixture of the folders and every input of the load_table fuzz
// corpus: a file that checks clean gets no help, and every help given is
// right, its change mending the file.
TEST(MistakeHelp, OnTheFixturesOnlyWhereTheChangeMends) {
  std::vector<fs::path> files = fixtureFiles(
      {"check", "mem_alloc_err", "mistakes", "read_data_error", "tables"}, ".dat");
  for (const fs::path& input : fixtureFiles({sourceDir() / "fuzz/corpus/load_table"}))
    files.push_back(input);
  std::set<std::string> helped;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::string text = readBytes(file);
    const Checked got = check(text);
    const std::vector<std::string> kinds = helpKinds(got.console);
    if (!structural(got.console)) {
      EXPECT_TRUE(kinds.empty()) << got.console;
    }
    for (const std::string& kind : kinds) {
      helped.insert(kind);
      const std::optional<std::string> mended = changedText(text, kind);
      ASSERT_TRUE(mended) << kind;
      const Checked after = check(*mended);
      EXPECT_FALSE(structural(after.console)) << kind << "\n" << after.console;
      EXPECT_TRUE(helpKinds(after.console).empty()) << after.console;
    }
  }
  // The corpus holds a file of each mistake.
  EXPECT_EQ(helped.size(), std::size(kHelpKinds));
}

}  // namespace
