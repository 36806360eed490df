// Memory that runs out anywhere in a run: the k-th allocation from the start
// of the load fails, for k = 0, 1, 2, ... until a run makes fewer than k;
// counted over all threads, over the calling thread alone and over the crews'
// threads alone, since a failure on one side leaves the other at work. A
// failed allocation also stands for a thread that cannot be started, and for
// the buffers the loader and the writer can do without. Each run must end
// with the same table, console and picture as a run without failures, or
// with "mem_alloc_err", no results reported and the picture that was there
// before as it was, byte for byte. So must the check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "check/check_files.h"
#include "convert/convert.h"
#include "matrix/lower_matrix.h"
#include "support/failing_new.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "support/matrix_text.h"
#include "support/strings.h"
#include "support/texts.h"
#include "work/work_plan.h"

namespace {

// Whose allocations are counted, and whether memory stays out once it has
// run out.
enum class Counted { kEveryThread, kCallingThread, kCrewThreads };
struct Failing {
  const char* name;
  Counted who;
  bool lasting;     // the first failure and every counted allocation after it
  bool someResult;  // some failures are made good: the run gives its results
  bool someStop;    // some end the run with the memory message
};

std::atomic<bool> armed{false};
std::atomic<long> allowance{0};  // counted allocations still to succeed
std::atomic<Counted> counted{Counted::kEveryThread};
std::atomic<bool> lasting{false};
std::atomic<bool> reached{false};         // an allocation was made to fail
thread_local bool callingThread = false;  // set by the test's own thread

}  // namespace

bool allocationFails() {
  if (!armed.load()) return false;
  const Counted who = counted.load();
  if (who == Counted::kCallingThread && !callingThread) return false;
  if (who == Counted::kCrewThreads && callingThread) return false;
  const long before = allowance.fetch_sub(1);
  if (before != 0 && !(before < 0 && lasting.load())) return false;
  reached = true;
  return true;
}

namespace {

// The console, kept in room taken before the run, so that writing to it
// needs no allocation that could fail.
class Console : public std::streambuf {
 public:
  Console() { text_.reserve(1 << 16); }
  const std::string& text() const { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (text_.size() == text_.capacity()) return traits_type::eof();
    if (c != traits_type::eof()) text_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  std::string text_;
};

struct Outcome {
  std::string console, table, picture;
  bool failed = false;  // an allocation was made to fail
};

// What "output.png" holds before each try: longer than the picture that
// takes its place, so that a picture written over it must also cut it.
const std::string& earlierPicture() {
  static const std::string bytes = [] {
    std::string text;
    while (text.size() < (1u << 17)) text += "an earlier picture\n";
    return text;
  }();
  return bytes;
}

// A matrix with stored zeros on and off the diagonal, dense enough in its
// first rows for them to be formatted on threads; its last rows, mostly
// blank, are longer than the table's buffer, which must grow for them.
MatrixText matrixFile() {
  const unsigned n = 440, dense = 40;
  MatrixText matrix(n);
  for (unsigned i = 1; i <= n; ++i) {
    matrix.diagonal(i, i % 9 == 0 ? "0" : std::to_string(i) + ".5");
    for (unsigned j = 1; j < i; j += i <= dense ? 1 + i % 3 : i - 2)
      matrix.pair(
          i, j % 7 == 0 ? "0" : std::to_string(j) + "e-" + std::to_string(i % dense), j);
  }
  return matrix;
}

// Every stage on three threads, in pieces small enough for many rounds.
WorkPlan threadedPlan() {
  WorkPlan plan;
  plan.threads = 3;
  plan.readBlock = 32;
  plan.readBatch = 100;
  plan.minPairs = 1;
  plan.tableFlush = 1 << 20;
  plan.tableShare = 32 << 10;
  plan.minTableBytes = 0;
  plan.maxCellsPerEntry = 1u << 30;
  plan.minPictureEntries = 0;
  return plan;
}

// From now on, counted allocation `first` fails (none when it is negative),
// and those after it when the failure lasts.
void arm(long first, const Failing& failing) {
  callingThread = true;
  counted = failing.who;
  lasting = failing.lasting;
  allowance = first;
  reached = false;
  armed = first >= 0;
}

// No more failures; whether an allocation was made to fail.
bool disarm() {
  armed = false;
  return reached.load();
}

// The load, the table and the picture as the run makes them, with the
// allocations `arm` names failing.
Outcome run(const std::string& matrix, const WorkPlan& plan, long first,
            const Failing& failing) {
  ScratchDir dir;
  writeText("filematr.dat", matrix);
  writeText("output.png", earlierPicture());
  Options options;
  options.picture = true;
  Outcome outcome;
  Console console;
  std::streambuf* const previous = std::cout.rdbuf(&console);
  arm(first, failing);
  try {
    LowerMatrix ob(plan);
    writeResults(ob, options, plan);
  } catch (const FatalStop& stop) {
    std::cout << stop.message;
  }
  outcome.failed = disarm();
  std::cout.rdbuf(previous);
  outcome.console = console.text();
  outcome.table = readBytes("output.txt");
  outcome.picture = readBytes("output.png");
  return outcome;
}

void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

// Order 150, cells of 6 pixels: a picture with rings around its stored zeros.
std::string ringedMatrixFile() {
  MatrixText matrix(150);
  matrix.diagonal("1").diagonal(75, "0");
  for (unsigned i = 1; i <= 150; ++i)
    for (unsigned j = 1; j < i; j += 37) matrix.pair(i, j % 2 == 0 ? "0" : "2.5", j);
  return matrix.text();
}

// What a try that stops for memory must leave: the earlier picture as it
// was (for a conversion, which draws none, no file of its own), and the
// table where it is kept.
struct Left {
  std::string picture;
  const std::string* table = nullptr;
};

// A picture drawn without failures, in place of the earlier one: a try that
// stops must leave that one.
void expectDrawn(const Outcome& outcome) {
  ASSERT_TRUE(startsWith(outcome.picture, "\x89PNG"));
  ASSERT_LT(outcome.picture.size(), earlierPicture().size());
}

// Each allocation that `failing` counts made to fail in turn, for k = 0, 1,
// 2, ... until a try makes fewer than k: `attempt(k)` (k < 0: none fails)
// must give what it gives without failures, or end with the memory message
// on a line of its own, no picture reported, and what `left` says. Where
// allocations are `due`, a try that makes none fails.
template <typename Attempt>
void expectTheSameOrTheMemoryMessage(Attempt attempt, const Failing& failing, bool due,
                                     const Left& left) {
  const Outcome expected = attempt(-1);
  long sameResults = 0, memoryMessages = 0;
  for (long k = 0;; ++k) {
    const Outcome got = attempt(k);
    if (k == 0 && !got.failed) {
      if (due) FAIL() << "no allocation that " << failing.name << " counts is made";
      GTEST_SKIP() << "no allocation of these is made";
    }
    if (!got.failed) break;
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    if (endsWith(got.console, kMemAllocError)) {
      ++memoryMessages;
      EXPECT_EQ(got.console.find("picture is"), std::string::npos) << got.console;
      // The message is a line of its own, after whole lines of what the try
      // without failures says.
      const std::string before =
          got.console.substr(0, got.console.size() - (sizeof kMemAllocError - 1));
      EXPECT_TRUE(startsWith(expected.console, before) &&
                  (before.empty() || endsWith(before, "\n")))
          << got.console;
      EXPECT_TRUE(got.picture == left.picture)
          << got.picture.size() << " bytes, " << left.picture.size() << " before";
      if (left.table != nullptr) {
        EXPECT_TRUE(got.table == *left.table) << "the table is not what it was";
      }
      continue;
    }
    ++sameResults;
    EXPECT_EQ(got.console, expected.console);
    EXPECT_EQ(got.table, expected.table);
    EXPECT_TRUE(got.picture == expected.picture);
  }
  EXPECT_EQ(sameResults > 0, failing.someResult) << sameResults;
  EXPECT_EQ(memoryMessages > 0, failing.someStop) << memoryMessages;
}

void expectTheSameResultsOrTheMemoryMessage(const std::string& matrix,
                                            const Failing& failing) {
  const WorkPlan plan = threadedPlan();
  const Outcome expected = run(matrix, plan, -1, failing);
  ASSERT_NE(expected.console.find(kPictureWritten), std::string::npos);
  expectDrawn(expected);
  // With threads, the crews format rows of the table in memory of their own.
  const bool due = failing.who != Counted::kCrewThreads || plan.threads > 1;
  expectTheSameOrTheMemoryMessage([&](long k) { return run(matrix, plan, k, failing); },
                                  failing, due, Left{earlierPicture()});
}

const Failing kOnceOnAnyThread{"OnceOnAnyThread", Counted::kEveryThread, false, true,
                               true};

class OutOfMemory : public testing::TestWithParam<Failing> {};

TEST_P(OutOfMemory, AnyAllocationThatFailsGivesTheSameResultsOrTheMemoryMessage) {
  expectTheSameResultsOrTheMemoryMessage(matrixFile().text(), GetParam());
}

TEST(OutOfMemoryWithRings, AnyAllocationThatFailsInAPictureWithRingsToo) {
  expectTheSameResultsOrTheMemoryMessage(ringedMatrixFile(), kOnceOnAnyThread);
}

// The check of a matrix by the same plan, with the same allocations failing.
Outcome check(const std::string& matrix, const WorkPlan& plan, long first,
              const Failing& failing) {
  ScratchDir dir;
  writeText("filematr.dat", matrix);
  writeText("output.png", earlierPicture());
  Outcome outcome;
  Console console;
  std::ostream out(&console);
  const std::vector<std::string> names = {"filematr.dat"};
  arm(first, failing);
  checkFiles(names, true, plan, out);
  outcome.failed = disarm();
  outcome.console = console.text();
  outcome.table = readBytes("output.txt");
  outcome.picture = readBytes("output.png");
  return outcome;
}

TEST_P(OutOfMemory, AnyAllocationThatFailsGivesTheSameCheckOrTheMemoryMessage) {
  // The same matrix, with words after its pairs.
  const std::string matrix = matrixFile().trailing("and some words\n").text();
  const WorkPlan plan = threadedPlan();
  const Outcome expected = check(matrix, plan, -1, GetParam());
  ASSERT_NE(expected.console.find("[trailing]"), std::string::npos) << expected.console;
  ASSERT_NE(expected.console.find("[more]"), std::string::npos) << expected.console;
  ASSERT_NE(expected.console.find(kPictureWritten), std::string::npos);
  expectDrawn(expected);
  EXPECT_EQ(expected.table, "");
  // The crews' threads only convert and count: they take no memory here, so
  // the cases that fail only theirs are skipped. No try writes a table: it
  // equals the one without failures, none.
  expectTheSameOrTheMemoryMessage(
      [&](long k) { return check(matrix, plan, k, GetParam()); }, GetParam(),
      GetParam().who != Counted::kCrewThreads, Left{earlierPicture()});
}

// A conversion of `in` holding `text` to "out", an earlier file, by the same
// plan, with the same allocations failing: the table is OUT, the picture the
// names of any other files left in the folder.
Outcome convertWith(const std::string& in, const std::string& text, const WorkPlan& plan,
                    long first, const Failing& failing) {
  ScratchDir dir;
  writeText(in, text);
  writeText("out", "an earlier file\n");
  Outcome outcome;
  Console console;
  std::ostream out(&console);
  arm(first, failing);
  convertFile(in, "out", false, plan, out);
  outcome.failed = disarm();
  outcome.console = console.text();
  outcome.table = readBytes("out");
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename() != in && entry.path().filename() != "out")
      outcome.picture += entry.path().filename().string() + "\n";
  return outcome;
}

// Both ways: the matrix file to Matrix Market, and back. A conversion that
// stops leaves OUT as it was and no file of its own.
void expectTheSameConversionOrTheMemoryMessage(bool fromMarket, const Failing& failing) {
  const WorkPlan plan = threadedPlan();
  const std::string matrix = matrixFile().text();
  const Outcome market = convertWith("in.dat", matrix, plan, -1, failing);
  ASSERT_EQ(market.console.find("converted"), 5u) << market.console;
  const std::string in = fromMarket ? "in.mtx" : "in.dat";
  const std::string& text = fromMarket ? market.table : matrix;
  const std::string kept = "an earlier file\n";
  // The crews' threads take memory for the Matrix Market entries they read;
  // reading a matrix file they only convert, as for the check.
  const bool due = fromMarket || failing.who != Counted::kCrewThreads;
  expectTheSameOrTheMemoryMessage(
      [&](long k) { return convertWith(in, text, plan, k, failing); }, failing, due,
      Left{"", &kept});
}

TEST_P(OutOfMemory, AnyAllocationThatFailsGivesTheSameMarketFileOrTheMemoryMessage) {
  expectTheSameConversionOrTheMemoryMessage(false, GetParam());
}

// The crews' threads take memory for the entries they read.
TEST_P(OutOfMemory, AnyAllocationThatFailsGivesTheSameMatrixFileOrTheMemoryMessage) {
  expectTheSameConversionOrTheMemoryMessage(true, GetParam());
}

// A crew's thread that cannot have memory leaves its work to the calling
// thread, so those failures never stop the run; memory that runs out on the
// calling thread may leave the crew at work when it does.
INSTANTIATE_TEST_SUITE_P(
    Allocations, OutOfMemory,
    testing::Values(
        kOnceOnAnyThread,
        Failing{"OnceOnTheCallingThread", Counted::kCallingThread, false, true, true},
        Failing{"OnceOnACrewThread", Counted::kCrewThreads, false, true, false},
        Failing{"ForGoodOnEveryThread", Counted::kEveryThread, true, false, true},
        Failing{"ForGoodOnTheCallingThread", Counted::kCallingThread, true, false, true},
        Failing{"ForGoodOnTheCrewThreads", Counted::kCrewThreads, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
