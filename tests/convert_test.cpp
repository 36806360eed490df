#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "convert/convert.h"
#include "convert/market_reader.h"
#include "convert/text_out.h"
#include "support/files.h"
#include "support/findings_text.h"
#include "support/loaded_matrix.h"
#include "support/matrix_text.h"
#include "support/pair_outcome.h"
#include "support/paths.h"
#include "support/strings.h"
#include "work/work_plan.h"

namespace {

struct Converted {
  int status = -1;
  std::string console;
  ConvertWork work;
};

// tritable --convert [--lower] IN OUT, in-process, in the working directory.
Converted convert(const std::string& in, const std::string& out, bool lower,
                  const WorkPlan& plan) {
  std::ostringstream console;
  Converted converted;
  converted.status = convertFile(in, out, lower, plan, console, &converted.work);
  converted.console = console.str();
  return converted;
}

// Threads that read every batch and format every round, in pieces that put
// the seams between batches, shares and rounds everywhere in small files.
WorkPlan seams(unsigned threads, std::size_t batch, std::size_t share) {
  WorkPlan plan = pairPlan(threads, batch, 7);
  plan.marketBatch = batch;
  plan.writeShare = share;
  return plan;
}

const WorkPlan kPlans[] = {WorkPlan{}, seams(3, 16, 2), seams(2, 5, 1), seams(4, 64, 3)};

std::string planName(const WorkPlan& plan) {
  return "threads " + std::to_string(plan.threads) + ", batch " +
         std::to_string(plan.readBatch) + ", share " + std::to_string(plan.writeShare);
}

// What the check says of a file, which must be only zero warnings.
void expectCleanButForZeros(const std::string& name) {
  std::ostringstream out;
  checkFiles({name}, false, WorkPlan{}, out);
  const std::string reduced = reducedFindings(out.str(), name);
  std::istringstream lines(reduced);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("[zero]") != std::string::npos) continue;
    EXPECT_TRUE(startsWith(line, "order ") || startsWith(line, "0 errors")) << out.str();
  }
  EXPECT_NE(reduced.find("0 errors"), std::string::npos) << out.str();
}

// The files in the working directory but these.
std::vector<std::string> otherFiles(const std::vector<std::string>& these) {
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator("."))
    if (std::find(these.begin(), these.end(), entry.path().filename().string()) ==
        these.end())
      others.push_back(entry.path().filename().string());
  return others;
}

bool lowerCase(const fs::path& fixture) {
  return startsWith(fixture.filename().string(), "lower_");
}

// Each NAME.mtx in convert/from_market gives NAME.dat and says NAME.console
// (with --lower when NAME begins with lower_), read by every plan: on
// threads at every seam as one at a time. The output is a file the check
// finds clean but for stored zeros.
class FromMarket : public testing::TestWithParam<fs::path> {};

TEST_P(FromMarket, GivesItsMatrixFileAndLine) {
  const fs::path dat = fs::path(GetParam()).replace_extension(".dat");
  const std::string in = GetParam().filename().string();
  const std::string out = dat.filename().string();
  for (const WorkPlan& plan : kPlans) {
    SCOPED_TRACE(planName(plan));
    ScratchDir dir;
    fs::copy_file(GetParam(), in);
    const Converted got = convert(in, out, lowerCase(GetParam()), plan);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.console, readBytes(fs::path(GetParam()).replace_extension(".console")));
    EXPECT_EQ(readBytes(out), readBytes(dat));
    EXPECT_EQ(otherFiles({in, out}), std::vector<std::string>{});
    expectCleanButForZeros(out);
    // The threads read every entry, and formatted every value.
    const bool entries = readBytes(out) != "0\n0\n";
    EXPECT_EQ(got.work.entriesOnCrew > 0, plan.threads > 1 && entries);
    EXPECT_EQ(got.work.roundsOnCrew > 0, plan.threads > 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FromMarket,
                         testing::ValuesIn(fixtureFiles({"convert/from_market"}, ".mtx")),
                         [](const auto& info) { return info.param.stem().string(); });

// Each NAME in a folder of files that cannot be converted gives the findings
// NAME.expect lists, by every plan, and leaves no file behind.
class Refused : public testing::TestWithParam<fs::path> {};

TEST_P(Refused, GivesItsFindingsAndNoFile) {
  const std::string in = GetParam().filename().string();
  const std::string expected =
      readBytes(fs::path(GetParam()).replace_extension(".expect"));
  for (const WorkPlan& plan : kPlans) {
    SCOPED_TRACE(planName(plan));
    ScratchDir dir;
    fs::copy_file(GetParam(), in);
    const Converted got = convert(in, "out", false, plan);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(reducedFindings(got.console, in), expected) << got.console;
    EXPECT_EQ(otherFiles({in}), std::vector<std::string>{});
  }
}

std::vector<fs::path> refusedFiles() {
  std::vector<fs::path> files = fixtureFiles({"convert/market_refused"}, ".mtx");
  for (const fs::path& file : fixtureFiles({"convert/matrix_refused"}, ".dat"))
    files.push_back(file);
  return files;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Refused, testing::ValuesIn(refusedFiles()),
                         [](const auto& info) { return fixtureName(info.param); });

// The words of each kind of refusal, whole, as people read them.
TEST(ConvertTexts, SayWhatIsWrongAndWhere) {
  struct Case {
    const char* in;
    std::string text;
    std::string console;
  };
  const std::string market = "%%MatrixMarket matrix coordinate real general\n";
  const Case cases[] = {
      {"m.mtx", market + "2 2 3\n1 1 1\n2 1 5\n1 2 6\n",
       "m.mtx:5:1: error: entry 3 of 3 is A(1,2) = 6, above the diagonal, and does not "
       "mirror A(2,1) = 5: a matrix file holds the lower triangle (--lower leaves the "
       "entries above out) [mirror]\n"},
      {"m.mtx", market + "2 2 3\n2 1 1\n2 2 1\n2 1 1\n",
       "m.mtx:3:1: note: A(2,1) is given first here, as entry 1 of 3 [duplicate]\n"
       "m.mtx:5:1: error: A(2,1) is given again, as entry 3 of 3: a cell holds one value "
       "[duplicate]\n"},
      {"m.mtx", market + "2 2 1\n2 3 1\n",
       "m.mtx:3:3: error: the column of entry 1 of 1 is 3, outside 1 to 2 "
       "[column-range]\n"},
      {"m.mtx", "%%MatrixMarket matrix coordinate complex general\n",
       "m.mtx:1:34: error: the banner says 'complex', which means complex values: a "
       "matrix file holds real values [banner]\n"},
      {"m.dat", "3\n4 5 6\n0 0 1 2\n-1 0\n-2 2\n",
       "m.dat:4:4: error: the column of entry 1 of 2 (row 2) is 0: columns count from 1 "
       "[column-zero]\n"},
      {"m.dat", "3\n4 5 6\n0 0 0 2\n-1 2\n-2 2\n",
       "m.dat:5:4: error: the column of entry 2 of 2 (row 3) is 2, which its row holds "
       "already: Matrix Market holds a cell once [duplicate]\n"},
      {"m.dat", "3\n4 5 6\n0 0 1 x\n",
       "m.dat:3:7: error: expected the entry count (row start 4 of 4), found 'x' "
       "[number]\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeText(c.in, c.text);
    EXPECT_EQ(convert(c.in, "out", false, WorkPlan{}).console, c.console);
  }
}

// Files written by SciPy's mmwrite and R's writeMM give the matrices meant:
// each NAME.dat beside them, written by README's recipe from the same
// matrix, as the run loads it.
class ToolFile : public testing::TestWithParam<fs::path> {};

TEST_P(ToolFile, GivesTheMatrixMeant) {
  const fs::path meant = fs::path(GetParam()).replace_extension(".dat");
  const LoadedMatrix expected = loadMatrix(meant);
  ASSERT_EQ(expected.refusal, "");
  for (const WorkPlan& plan : {WorkPlan{}, seams(3, 64, 5)}) {
    ScratchDir dir;
    const Converted got =
        convert(GetParam().string(), "out.dat", lowerCase(GetParam()), plan);
    ASSERT_EQ(got.status, 0) << got.console;
    EXPECT_EQ(loadMatrix("out.dat"), expected);
    expectCleanButForZeros("out.dat");
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ToolFile,
                         testing::ValuesIn(fixtureFiles({"convert/tools"}, ".mtx")),
                         [](const auto& info) { return info.param.stem().string(); });

// A matrix file to Matrix Market and back is the same matrix as the run
// loads it, each row in column order, in the form every conversion writes:
// that form is given back byte for byte, and its Matrix Market too.
void expectRoundTrip(const std::string& text, const WorkPlan& plan) {
  ScratchDir dir;
  writeText("in.dat", text);
  const LoadedMatrix loaded = loadMatrix("in.dat");
  ASSERT_EQ(loaded.refusal, "");
  ASSERT_EQ(convert("in.dat", "one.mtx", false, plan).status, 0);
  // Our Matrix Market is in row order: OUT is written as it is read, after
  // a look at its rows.
  const Converted back = convert("one.mtx", "one.dat", false, plan);
  ASSERT_EQ(back.status, 0);
  EXPECT_TRUE(back.work.asRead);
  EXPECT_EQ(back.work.passes, 2u);
  EXPECT_EQ(loadMatrix("one.dat"), inColumnOrder(loaded));
  ASSERT_EQ(convert("one.dat", "two.mtx", false, plan).status, 0);
  ASSERT_EQ(convert("two.mtx", "two.dat", false, plan).status, 0);
  EXPECT_EQ(readBytes("two.dat"), readBytes("one.dat"));
  const std::string one = readBytes("one.mtx"), two = readBytes("two.mtx");
  // But for the comment naming the file each came from.
  EXPECT_EQ(one.substr(one.find("\n", one.find("\n") + 1)),
            two.substr(two.find("\n", two.find("\n") + 1)));
}

// Every matrix file of the fixtures that a run loads and Matrix Market can
// hold, and random ones.
std::vector<std::string> convertibleMatrices() {
  std::vector<std::string> texts;
  for (const fs::path& file : fixtureFiles(
           {"tables", "check", "convert/from_market", "convert/tools"}, ".dat")) {
    ScratchDir dir;
    const Converted got = convert(file.string(), "out.mtx", false, WorkPlan{});
    if (got.status == 0) texts.push_back(readBytes(file));
  }
  for (unsigned pattern = 1; pattern <= 3; ++pattern)
    texts.push_back(randomMatrix(60 * pattern, 0.2, false, pattern));
  return texts;
}

TEST(ConvertRoundTrip, GivesTheSameMatrixAndTheSameBytes) {
  const std::vector<std::string> texts = convertibleMatrices();
  ASSERT_GT(texts.size(), 20u);
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (const WorkPlan& plan : {WorkPlan{}, seams(3, 40, 3)}) {
      SCOPED_TRACE("matrix " + std::to_string(t) + ", " + planName(plan));
      expectRoundTrip(texts[t], plan);
    }
  }
}

// The cells of the lower triangle and the diagonal that a matrix stores, one
// "ROW COLUMN BITS" line each in row order, then column order; BITS are the
// value's, in 16 hexadecimal digits.
std::string storedCells(const LoadedMatrix& m) {
  std::vector<std::string> cells;
  char line[64];
  const auto add = [&](std::uint64_t i, std::int64_t j, std::uint64_t bits) {
    std::snprintf(line, sizeof line, "%llu %lld %016llx",
                  static_cast<unsigned long long>(i), static_cast<long long>(j),
                  static_cast<unsigned long long>(bits));
    cells.push_back(line);
  };
  for (std::uint64_t i = 1; i <= m.n; ++i) {
    for (auto k = static_cast<std::size_t>(m.rowStart[i - 1]);
         k < static_cast<std::size_t>(m.rowStart[i]); ++k)
      add(i, m.columns[k], m.values[k]);
    add(i, static_cast<std::int64_t>(i), m.diag[i - 1]);
  }
  std::string text;
  for (const std::string& cell : cells) text += cell + "\n";
  return text;
}

// The field's own readers: what each makes of the Matrix Market files named,
// as storedCells() writes it, each file's after a line "= NAME".
const char kScipyCells[] = R"(import struct, sys
import scipy.io, scipy.sparse
for name in sys.argv[1:]:
    print("=", name)
    A = scipy.sparse.coo_matrix(scipy.io.mmread(name))
    for i, j, v in sorted(zip(A.row, A.col, A.data)):
        if i >= j:
            print(i + 1, j + 1, format(struct.unpack("<Q", struct.pack("<d", float(v)))[0], "016x"))
)";
const char kRCells[] = R"(library(Matrix)
bits <- function(v) paste(rev(as.character(writeBin(v, raw(), endian = "little"))), collapse = "")
for (name in commandArgs(TRUE)) {
  cat("=", name, "\n")
  A <- as(readMM(name), "TsparseMatrix")
  keep <- A@i >= A@j
  i <- A@i[keep] + 1; j <- A@j[keep] + 1; x <- A@x[keep]
  for (k in order(i, j)) cat(i[k], " ", j[k], " ", bits(x[k]), "\n", sep = "")
}
)";

struct Reader {
  const char* name;
  const char* interpreter;  // "" when the build found none
  const char* script;
};

// Our Matrix Market output, as SciPy's mmread and R's readMM read it, is the
// matrix the run loads from the file it came from, every stored value, zeros
// and -0.0 too, to the bit.
TEST(ConvertForTheFieldsReaders, TheirReadingIsTheMatrixTheRunLoads) {
  std::vector<std::string> texts = convertibleMatrices();
  texts.push_back("3\n4 -0.0 0\n0 0 1 3\n0 1\n-0 1\n1e-310 2\n");
  texts.push_back("2\n1.7976931348623157e308 -5e-324\n0 0 1\n0.1 1\n");
  ScratchDir dir;
  std::string names, expected;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string name = std::to_string(t);
    writeText(name + ".dat", texts[t]);
    ASSERT_EQ(convert(name + ".dat", name + ".mtx", false, WorkPlan{}).status, 0);
    names += " " + name + ".mtx";
    expected += "= " + name + ".mtx \n" + storedCells(loadMatrix(name + ".dat"));
  }
  const Reader readers[] = {{"SciPy's mmread", TRITABLE_SCIPY_PYTHON, kScipyCells},
                            {"R's readMM", TRITABLE_R_MATRIX, kRCells}};
  bool found = false;
  for (const Reader& reader : readers) {
    // .ci/run installs both beside the Linux build; the Windows build's tests
    // run under Wine, where neither is.
    if (std::string(reader.interpreter).empty()) continue;
    found = true;
    SCOPED_TRACE(reader.name);
    writeText("cells", reader.script);
    const std::string command =
        std::string(reader.interpreter) + " cells" + names + " > got 2> errors";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText("errors");
    EXPECT_EQ(replaced(readText("got"), ".mtx\n", ".mtx \n"), expected);
  }
  if (!found)
    GTEST_SKIP()
        << "neither SciPy nor R with Matrix was found when the build was configured";
}

// A Matrix Market file of order n with random entries, in any order, with
// blanks, CR LF, comments and empty lines where the format allows them.
std::string randomMarket(std::mt19937& random, std::uint32_t n, const char* format,
                         const char* symmetry) {
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  const bool array = std::string(format) == "array";
  const bool general = std::string(symmetry) == "general";
  std::vector<std::string> lines;
  const auto blank = [&]() -> std::string {
    const int p = pick(random);
    return p < 80 ? " " : p < 90 ? "\t" : p < 95 ? "  " : " \r";
  };
  const auto number = [&](double v) {
    char text[40];
    std::snprintf(text, sizeof text, pick(random) < 50 ? "%.17g" : "%.3e", v);
    return std::string(text);
  };
  for (std::uint32_t j = 1; j <= n; ++j) {
    for (std::uint32_t i = array && !general ? j : 1; i <= n; ++i) {
      const double v = std::round(value(random) * 8) / 8;
      if (array) {
        // A general array mirrors itself: the value of A(min, max) both ways.
        lines.push_back(blank() + number(general && i < j ? 0.0 : v));
      } else if (i >= j && (pick(random) < 30 || (i == n && j == 1))) {
        const std::string text = number(v) + blank();
        lines.push_back(std::to_string(i) + blank() + std::to_string(j) + blank() + text);
        if (general && i != j)
          lines.push_back(std::to_string(j) + blank() + std::to_string(i) + blank() +
                          text);
      }
    }
  }
  if (!array) std::shuffle(lines.begin(), lines.end(), random);
  std::string text = std::string("%%MatrixMarket matrix ") + format + " real " +
                     symmetry + "\n% random\n\n" + std::to_string(n) + " " +
                     std::to_string(n);
  if (!array) text += " " + std::to_string(lines.size());
  text += "\n";
  for (const std::string& line : lines) {
    if (pick(random) < 3) text += "\n";
    text += line + (pick(random) < 10 ? "\r\n" : "\n");
  }
  return text;
}

// The threaded reader and writer against the one-thread reading: the same
// output at every seam of batches, shares and rounds, for files that convert
// and for files with a fault anywhere; and the threads did the work.
TEST(ConvertThreads, ReadAndWriteAsOneThreadDoes) {
  std::mt19937 random(26);
  std::vector<std::string> files;
  for (const char* symmetry : {"symmetric", "general"})
    for (const char* format : {"coordinate", "array"})
      for (std::uint32_t n : {1u, 7u, 40u})
        files.push_back(randomMarket(random, n, format, symmetry));
  // Faults after line k: a word, a row out of range, a line too many, the
  // end of the file.
  const std::string base = randomMarket(random, 30, "coordinate", "symmetric");
  std::vector<std::size_t> lineEnds;
  for (std::size_t at = base.find('\n'); at != std::string::npos;
       at = base.find('\n', at + 1))
    lineEnds.push_back(at + 1);
  for (std::size_t k = 4; k < lineEnds.size(); k += lineEnds.size() / 6) {
    const std::string before = base.substr(0, lineEnds[k]),
                      after = base.substr(lineEnds[k]);
    files.push_back(before + "x" + after);
    files.push_back(before + "99 1 1\n" + after);
    files.push_back(before + "3 3 3\n" + after);
    files.push_back(before);
  }
  // Lines longer than a thread reads past its share at first: an entry with
  // thousands of blanks between its fields, a line of nothing but blanks,
  // and a last line with no line feed.
  const std::string blanks(5000, ' ');
  std::string wide = base;
  wide.insert(lineEnds[8] + wide.substr(lineEnds[8]).find(' '), blanks);
  wide.insert(lineEnds[5], blanks + "\n");
  files.push_back(wide);
  files.push_back(wide + "30" + blanks + "30 2.5" + blanks);
  // More threads than a batch has bytes, too: shares with no line.
  const WorkPlan plans[] = {seams(2, 1, 1),
                            seams(14, 1, 1),
                            seams(3, 17, 2),
                            seams(4, 64, 5),
                            seams(8, 333, 7),
                            seams(5, 4096, 64),
                            seams(14, 1 << 16, 1 << 13)};
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE("file " + std::to_string(f));
    ScratchDir dir;
    writeText("in.mtx", files[f]);
    const Converted alone = convert("in.mtx", "alone.dat", false, WorkPlan{});
    EXPECT_EQ(alone.work.entriesOnCrew, 0u);
    EXPECT_EQ(alone.work.roundsOnCrew, 0u);
    EXPECT_EQ(alone.work.writesOnThread, 0u);

    for (const WorkPlan& plan : plans) {
      SCOPED_TRACE(planName(plan));
      const Converted shared = convert("in.mtx", "shared.dat", false, plan);
      EXPECT_EQ(shared.status, alone.status);
      EXPECT_EQ(replaced(shared.console, "shared.dat", "alone.dat"), alone.console);
      EXPECT_EQ(readBytes("shared.dat"), readBytes("alone.dat"));
      EXPECT_GT(shared.work.entriesOnCrew, 0u);
      if (alone.status == 0) {
        EXPECT_GT(shared.work.roundsOnCrew, 0u);
      }
    }
  }
}

// Entries that come in row order, each row's columns ascending, are written
// to OUT as they are read, after a look at the rows; in any other order that
// look stops at the first entry out of order, and the rows are counted, then
// the entries placed; a general matrix's entries above the diagonal, which
// must mirror those below, are read into arrays in row order, and held to
// them in one more pass. The same matrix file whichever way, read on threads
// or not.
TEST(ConvertPasses, TwoForEntriesInRowOrder) {
  const std::string head = "%%MatrixMarket matrix coordinate real ";
  // The same entries below the diagonal in row order, and column after
  // column as R writes them; the diagonal's anywhere.
  const std::string rows = "1 1 5\n3 1 3\n2 2 2\n3 2 4\n4 1 1\n4 3 6\n4 4 7\n";
  const std::string columns = "1 1 5\n3 1 3\n4 1 1\n2 2 2\n3 2 4\n4 3 6\n4 4 7\n";
  // And a row's columns out of order, read into arrays in row order.
  const std::string unsorted = "1 1 5\n3 2 4\n3 1 3\n2 2 2\n4 1 1\n4 3 6\n4 4 7\n";
  struct Case {
    std::string text;
    unsigned passes;
    bool asRead;
  };
  const Case cases[] = {{head + "symmetric\n4 4 7\n" + rows, 2, true},
                        {head + "symmetric\n4 4 7\n" + columns, 3, false},
                        {head + "symmetric\n4 4 7\n" + unsorted, 2, false},
                        {head + "general\n4 4 8\n" + rows + "1 3 3\n", 3, false},
                        {head + "general\n4 4 8\n" + columns + "1 3 3\n", 4, false}};
  std::string matrix;
  for (const Case& c : cases) {
    for (const WorkPlan& plan : {WorkPlan{}, seams(3, 8, 2)}) {
      SCOPED_TRACE(c.text + planName(plan));
      ScratchDir dir;
      writeText("in.mtx", c.text);
      const Converted got = convert("in.mtx", "out.dat", false, plan);
      EXPECT_EQ(got.status, 0) << got.console;
      EXPECT_EQ(got.work.passes, c.passes);
      EXPECT_EQ(got.work.asRead, c.asRead);
      if (matrix.empty()) matrix = readBytes("out.dat");
      EXPECT_EQ(readBytes("out.dat"), matrix);
    }
  }
  EXPECT_EQ(matrix, "4\n5 2 0 7\n0 0 0 2 4\n3 1\n4 2\n1 1\n6 3\n");
}

// Text kept in memory; the first text written, the head, which comes after
// the look at the rows and before the second reading, first gives the file
// read a new text.
class ChangingOut final : public TextOut {
 public:
  ChangingOut(std::string file, std::string changed)
      : file_(std::move(file)), changed_(std::move(changed)) {}
  void write(const char* data, std::size_t size) override {
    if (!changed_.empty()) writeText(file_, changed_);
    changed_.clear();
    text.append(data, size);
  }
  void writePieces(const std::vector<TextPiece>& pieces) override {
    for (const TextPiece& piece : pieces) text.append(piece.data, piece.size);
  }
  bool waitPieces() override { return true; }
  std::string text;

 private:
  const std::string file_;
  std::string changed_;
};

// A file that changes between the readings of a conversion as it is read is
// refused, but for the values and columns of entries that stay in their
// rows' places, which are written as read the second time.
TEST(ConvertAsRead, RefusesAFileChangedBetweenItsReadings) {
  const std::string head = "%%MatrixMarket matrix coordinate real symmetric\n4 4 7\n";
  const std::string rows = "1 1 5\n3 1 3\n2 2 2\n3 2 4\n4 1 1\n4 3 6\n4 4 7\n";
  struct Case {
    std::string changed;
    std::string written;  // none: refused
  };
  const Case cases[] = {
      {"1 1 5\n3 1 3\n2 2 2\n4 1 1\n4 2 4\n4 3 6\n4 4 7\n", ""},  // to another row
      {"1 1 5\n3 1 3\n3 2 4\n4 1 1\n4 3 6\n4 4 7\n3 3 2\n", ""},  // a diagonal cell
      {"1 1 5\n3 1 3\n2 2 8\n3 2 4\n4 1 1\n4 3 6\n4 4 7\n", ""},  // a diagonal value
      {"1 1 5\n3 1 3\n2 2 2\n3 2 4\n4 1 1\n4 4 7\n4 4 7\n", ""},  // an entry fewer
      {"1 1 5\n3 2 3\n2 2 2\n3 1 4\n4 1 1\n4 3 6\n4 4 7\n", ""},  // columns out of order
      {"1 1 5\n3 1 9\n2 2 2\n3 2 4\n4 1 1\n4 3 6\n4 4 7\n",
       "4\n5 2 0 7\n0 0 0 2 4\n9 1\n4 2\n1 1\n6 3\n"},
      {"1 1 5\n3 1 3\n2 2 2\n3 2 4\n4 1 1\n4 2 6\n4 4 7\n",
       "4\n5 2 0 7\n0 0 0 2 4\n3 1\n4 2\n1 1\n6 2\n"},
  };
  for (const WorkPlan& plan : {WorkPlan{}, seams(3, 8, 2)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.changed + planName(plan));
      ScratchDir dir;
      writeText("in.mtx", head + rows);
      ChangingOut out("in.mtx", head + c.changed);
      WorkCrew crew(plan.threads > 1 ? plan.threads : 0);
      const MarketRead read = readMarket("in.mtx", false, plan, crew, &out);
      EXPECT_EQ(read.passes, 2u);
      EXPECT_EQ(read.written, !c.written.empty());
      EXPECT_EQ(read.findings.errors(), c.written.empty() ? 1u : 0u);
      if (!c.written.empty()) {
        EXPECT_EQ(out.text, c.written);
      }
    }
  }
}

// Holds the texts handed over to what they were, until they are waited for
// (or the next are handed over): the text written while it is read.
class HoldingOut final : public TextOut {
 public:
  void write(const char* data, std::size_t size) override { text.append(data, size); }
  void writePieces(const std::vector<TextPiece>& pieces) override {
    waitPieces();
    held_ = pieces;
    for (const TextPiece& piece : pieces) copies_.emplace_back(piece.data, piece.size);
  }
  bool waitPieces() override {
    for (std::size_t k = 0; k < held_.size(); ++k) {
      EXPECT_EQ(std::string(held_[k].data, held_[k].size), copies_[k])
          << "changed while held";
      text += copies_[k];
    }
    held_.clear();
    copies_.clear();
    return true;
  }
  std::string text;

 private:
  std::vector<TextPiece> held_;
  std::vector<std::string> copies_;
};

// Each batch's pairs stay where they were formatted until they are written,
// batches with none among them, and are written in order.
TEST(ConvertAsRead, KeepsEachBatchsTextUntilItIsWritten) {
  std::string text = "%%MatrixMarket matrix coordinate real symmetric\n40 40 820\n";
  for (int i = 1; i <= 40; ++i) {
    for (int j = 1; j < i; ++j)
      text += std::to_string(i) + " " + std::to_string(j) + " 0.5\n";
    // The diagonal's lines, many to a batch, now and then.
    if (i % 8 == 0)
      for (int d = i - 7; d <= i; ++d)
        text += std::to_string(d) + " " + std::to_string(d) + " 1\n";
  }
  ScratchDir dir;
  writeText("in.mtx", text);
  ASSERT_EQ(convert("in.mtx", "one.dat", false, WorkPlan{}).status, 0);
  for (const WorkPlan& plan : {seams(3, 16, 2), seams(2, 40, 1), seams(4, 64, 3)}) {
    SCOPED_TRACE(planName(plan));
    HoldingOut out;
    WorkCrew crew(plan.threads);
    const MarketRead read = readMarket("in.mtx", false, plan, crew, &out);
    out.waitPieces();
    EXPECT_TRUE(read.written);
    EXPECT_EQ(out.text, readBytes("one.dat"));
  }
}

// OUT is written beside itself and takes its place only when complete: a
// conversion that fails, or OUT that is IN under another name, a directory
// or no regular file, leaves everything as it was.
TEST(ConvertOutput, LeavesAnExistingOutAsItWasAfterAFailure) {
  ScratchDir dir;
  writeText("bad.mtx", "%%MatrixMarket matrix coordinate real general\n2 2 1\n3 1 1\n");
  writeText("bad.dat", "2\n1 1\n0 0 1\n1 0\n");
  const auto stamp = writeEarlier("out", "an earlier file\n");
  for (const char* in : {"bad.mtx", "bad.dat"}) {
    const Converted got = convert(in, "out", false, WorkPlan{});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(readBytes("out"), "an earlier file\n");
    EXPECT_EQ(fs::last_write_time("out"), stamp);
    EXPECT_EQ(otherFiles({"bad.mtx", "bad.dat", "out"}), std::vector<std::string>{});
  }
  // A good one takes its place.
  writeText("good.dat", "1\n2.5\n0 0\n");
  EXPECT_EQ(convert("good.dat", "out", false, WorkPlan{}).console,
            "out: converted from good.dat (order 1, 0 entries, 0 stored zeros)\n");
  EXPECT_TRUE(startsWith(readBytes("out"), "%%MatrixMarket"));
}

// OUT that is a link to a file is written in that file's place, and stays
// the link it was.
TEST(ConvertOutput, WritesThroughALinkToAFile) {
  ScratchDir dir;
  writeText("in.dat", "1\n2.5\n0 0\n");
  fs::create_directory("elsewhere");
  writeText("elsewhere/file.mtx", "an earlier file\n");
  std::error_code noLinks;
  fs::create_symlink("elsewhere/file.mtx", "out.mtx", noLinks);
  if (noLinks) GTEST_SKIP() << "this system makes no symbolic links here";
  ASSERT_EQ(convert("in.dat", "out.mtx", false, WorkPlan{}).status, 0);
  EXPECT_TRUE(fs::is_symlink("out.mtx"));
  EXPECT_TRUE(startsWith(readBytes("elsewhere/file.mtx"), "%%MatrixMarket"));
  EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), fs::directory_iterator()),
            1);
}

TEST(ConvertOutput, RefusesOutThatIsInOrAFolderBeforeWritingAnything) {
  ScratchDir dir;
  const std::string text =
      "%%MatrixMarket matrix coordinate real general\n1 1 1\n1 1 1\n";
  const auto stamp = writeEarlier("in.mtx", text);
  fs::create_directory("folder");
  fs::create_hard_link("in.mtx", "hard.mtx");
  std::vector<std::string> outs = {"in.mtx", "./in.mtx", "hard.mtx", "folder",
                                   "missing/out.dat"};
  std::error_code noLinks;
  fs::create_symlink("in.mtx", "soft.mtx", noLinks);
  if (!noLinks) outs.push_back("soft.mtx");
  for (const std::string& out : outs) {
    SCOPED_TRACE(out);
    const Converted got = convert("in.mtx", out, false, WorkPlan{});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.console, out + ": open file error\n");
    EXPECT_EQ(readBytes("in.mtx"), text);
    EXPECT_EQ(fs::last_write_time("in.mtx"), stamp);
  }
  EXPECT_TRUE(fs::is_empty("folder"));
  // A missing IN, or a folder, is the check's open error.
  EXPECT_EQ(convert("none.mtx", "out", false, WorkPlan{}).console,
            "none.mtx: error: cannot be opened for reading [open]\n");
  EXPECT_EQ(convert("folder", "out", false, WorkPlan{}).console,
            "folder: error: is a directory, not a matrix file [open]\n");
  EXPECT_FALSE(fs::exists("out"));
}

}  // namespace
