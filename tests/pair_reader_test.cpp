#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "matrix/lower_matrix.h"
#include "matrix/number_scanner.h"
#include "matrix/pair_reader.h"
#include "support/bits.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "support/matrix_text.h"
#include "support/pair_outcome.h"
#include "work/work_plan.h"

namespace {

// Serves `text` and throws once `limit` characters have been given.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string text, std::size_t limit)
      : text_(std::move(text)), limit_(limit) {}

 protected:
  std::streamsize xsgetn(char* to, std::streamsize size) override {
    const std::size_t left = std::min(text_.size(), limit_) - given_;
    if (left == 0) {
      if (limit_ < text_.size()) throw std::ios_base::failure("device gone");
      return 0;
    }
    const std::size_t part = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(to, text_.data() + given_, part);
    given_ += part;
    return static_cast<std::streamsize>(part);
  }

 private:
  std::string text_;
  std::size_t limit_;
  std::size_t given_ = 0;
};

const char* const kOddTokens[] = {
    "1.5",    "2abc",       "+3",          "-0",  "1e5",
    "abc",    ".5",         "1e",          "1e+", "1e400",
    "1e-400", "4294967296", "-2147483649", "007", "-",
    "+",      "5.",         "0x10",        "inf", "99999999999999999999999"};
const char* const kSpaces[] = {" ", "\n", "\t", "  \r\n", "\v", "\f", "   "};

// A file's worth of pairs, 17-digit values as the benchmarks write them, each
// number followed by a space or now and then other whitespace, with odd
// tokens in place of numbers at random when `odd` is set. The pair reader is
// handed its orderAndPairs().
MatrixText pairText(std::mt19937& random, std::uint32_t pairs, bool odd) {
  MatrixText text(7);
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  std::uniform_int_distribution<int> column(1, 99999);
  std::uniform_int_distribution<int> pick(0, 99);
  char buffer[64] = "0";
  int columnDrawn = 0;
  for (std::uint32_t k = 0; k < 2 * pairs; ++k) {
    if (odd && pick(random) == 0) {
      text.word(k, kOddTokens[random() % (sizeof kOddTokens / sizeof *kOddTokens)]);
    } else if (k % 2 == 0) {
      std::snprintf(buffer, sizeof buffer, "%.17g", value(random));
    } else {
      columnDrawn = column(random);
    }
    text.spaceAfter(k, pick(random) < 90
                           ? " "
                           : kSpaces[random() % (sizeof kSpaces / sizeof *kSpaces)]);
    if (k % 2 == 1) text.pair(7, buffer, columnDrawn);
  }
  return text;
}

// Threads, batch and block sizes that put the seams between batches and
// blocks everywhere; the last are the program's own sizes.
const WorkPlan kSeams[] = {pairPlan(2, 1, 1),
                           pairPlan(2, 40, 16),
                           pairPlan(3, 64, 7),
                           pairPlan(4, 100, 64),
                           pairPlan(8, 333, 1),
                           pairPlan(5, 4096, 64),
                           pairPlan(8, 1 << 16, WorkPlan{}.readBlock)};

std::string seamName(const WorkPlan& seam) {
  return "threads " + std::to_string(seam.threads) + ", batch " +
         std::to_string(seam.readBatch) + ", block " + std::to_string(seam.readBlock);
}

// Read one number at a time, and on threads at every seam: the same.
void expectSame(const std::string& text, std::uint32_t count) {
  const PairOutcome expected = readPairsFrom(text, count, WorkPlan{});
  for (const WorkPlan& seam : kSeams) {
    SCOPED_TRACE(seamName(seam));
    EXPECT_EQ(expected, readPairsFrom(text, count, seam));
  }
}

TEST(PairReader, TakesPlainPairsAsTheExtractionsDo) {
  std::mt19937 random(5);
  for (std::uint32_t pairs : {1u, 2u, 3u, 50u, 2000u}) {
    SCOPED_TRACE("pairs " + std::to_string(pairs));
    const MatrixText plain = pairText(random, pairs, false);
    const std::string text = plain.orderAndPairs();
    expectSame(text, pairs);        // the file ends with whitespace
    expectSame(text + "9", pairs);  // garbage touching the end
    expectSame(text + "x 1 2", pairs);
    expectSame(text, pairs + 7);      // the file ends before the pairs
    expectSame(text, pairs / 2 + 1);  // more pairs than due
    // The last number is the file's last character, or a half pair.
    expectSame(MatrixText(plain).spaceAfter(2 * pairs - 1, "").orderAndPairs(), pairs);
    expectSame(MatrixText(plain).cutInHalfPair(pairs - 1).orderAndPairs(), pairs);
  }
}

TEST(PairReader, HandsOddTextToTheExtractionsWhereverItFalls) {
  std::mt19937 random(55);
  for (int round = 0; round < 40; ++round) {
    const std::uint32_t pairs = 1 + static_cast<std::uint32_t>(random() % 600);
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string text = pairText(random, pairs, true).orderAndPairs();
    expectSame(text, pairs);
    expectSame(text, pairs + 3);
    expectSame(text.substr(0, text.size() / 2), pairs);
  }
}

TEST(PairReader, EachOddTokenInEveryPlaceOfAPair) {
  std::mt19937 random(7);
  const MatrixText plain = pairText(random, 40, false);
  for (const char* odd : kOddTokens) {
    for (std::size_t token : {0u, 1u, 38u, 39u, 78u, 79u}) {
      SCOPED_TRACE(std::string("odd token ") + odd + " at " + std::to_string(token));
      MatrixText text = plain;
      text.word(token, odd);
      expectSame(text.orderAndPairs(), 40);
      // The last number is the file's last character.
      expectSame(text.spaceAfter(79, "").orderAndPairs(), 40);
    }
  }
}

TEST(PairReader, AFailedReadComesWhenItsTextIsDue) {
  std::mt19937 random(9);
  const std::string text = pairText(random, 300, false).orderAndPairs();
  for (std::size_t limit : {std::size_t{3}, text.size() / 3, text.size() - 2}) {
    for (std::uint32_t count : {10u, 300u}) {
      SCOPED_TRACE("limit " + std::to_string(limit) + ", pairs " + std::to_string(count));
      FailingBuffer expectedBuffer(text, limit);
      std::istream expectedStream(&expectedBuffer);
      const PairOutcome expected =
          readPairsFrom(expectedStream, count, pairPlan(1, 1, 64));
      if (count == 300) {
        EXPECT_TRUE(expected.state & std::ios_base::badbit) << expected;
      }
      for (const WorkPlan& seam : kSeams) {
        SCOPED_TRACE(seamName(seam));
        FailingBuffer buffer(text, limit);
        std::istream stream(&buffer);
        EXPECT_EQ(expected, readPairsFrom(stream, count, seam));
      }
    }
  }
}

TEST(PairReader, TakesBigPlainBatchesInParallel) {
  // Not a rule of behaviour, but a reader that never takes a batch would pass
  // every test above.
  std::mt19937 random(11);
  const std::string text = pairText(random, 5000, false).orderAndPairs();
  const PairOutcome outcome = readPairsFrom(text, 5000, pairPlan(4, 4096, 64));
  EXPECT_EQ(outcome, readPairsFrom(text, 5000, WorkPlan{}));
  EXPECT_GT(outcome.batched, 4000u);
}

// The arrays come as the system gives them: whatever they held must not
// show in the pairs that the file ends before, the half of one included.
TEST(PairReader, SetsThePairsTheFileEndsBeforeToZeroWhateverWasThere) {
  // 2000 pairs and the value of one more, of 3000 due.
  MatrixText pairs(7);
  for (int k = 0; k < 2000; ++k) pairs.pair(7, std::to_string(k + 1) + ".5", k % 9 + 1);
  const std::string text = pairs.pair(7, "4.25", 1).cutInHalfPair(2000).orderAndPairs();
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(4, 4096, 64)}) {
    std::istringstream in(text);
    NumberScanner numbers(in, plan.readBlock);
    std::uint32_t order = 0;
    numbers >> order;
    std::vector<double> values(3000, -7.25);
    std::vector<std::int32_t> columns(3000, 12345);
    readPairs(numbers, values.data(), columns.data(), 3000, plan);
    EXPECT_EQ(values[2000], 4.25);
    EXPECT_EQ(columns[2000], 0);
    for (std::size_t k = 2001; k < 3000; ++k) {
      ASSERT_EQ(bits(values[k]), bits(0.0)) << k;
      ASSERT_EQ(columns[k], 0) << k;
    }
    EXPECT_NE(columns[1999], 0);
  }
}

// Every pair handed to a sink, with where its numbers began.
class RecordingSink final : public PairSink {
 public:
  // Two rooms in turn: the pairs of one stay until they are taken, after
  // the other is asked for.
  Room room(std::uint32_t, std::uint32_t count) override {
    next_ = 1 - next_;
    values_[next_].assign(count, -1.0);
    columns_[next_].assign(count, -1);
    return {values_[next_].data(), columns_[next_].data()};
  }
  void take(const PairSpan& pairs) override {
    EXPECT_EQ(pairs.first, handed.size() / 4) << "a span out of turn";
    for (std::uint32_t p = 0; p < pairs.count; ++p) {
      const bool column = p + 1 < pairs.count || pairs.lastHasColumn;
      handed.push_back(bits(pairs.values[p]));
      handed.push_back(static_cast<std::uint64_t>(pairs.columns[p]));
      handed.push_back(pairs.places->at(2 * std::uint64_t{p}));
      handed.push_back(column ? pairs.places->at(2 * std::uint64_t{p} + 1) : 0);
    }
  }
  std::vector<std::uint64_t> handed;  // value, column and their places, pair by pair

 private:
  std::vector<double> values_[2];
  std::vector<std::int32_t> columns_[2];
  int next_ = 0;
};

std::vector<std::uint64_t> handedFrom(const std::string& text, std::uint32_t count,
                                      const WorkPlan& plan) {
  std::istringstream in(text);
  NumberScanner scanner(in, plan.readBlock);
  std::uint32_t order = 0;
  scanner >> order;
  RecordingSink sink;
  readPairs(scanner, sink, count, plan);
  return sink.handed;
}

// The pairs a sink is handed, and the places of their numbers, are those of
// the extractions one at a time however the batches fall: there the places
// are where each extraction began.
TEST(PairReader, HandsEveryPairOverWithWhereItsNumbersBegan) {
  std::mt19937 random(17);
  for (int round = 0; round < 30; ++round) {
    const std::uint32_t pairs = 1 + static_cast<std::uint32_t>(random() % 400);
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string text = pairText(random, pairs, round % 3 == 0).orderAndPairs();
    const std::vector<std::uint64_t> alone = handedFrom(text, pairs, WorkPlan{});
    for (const WorkPlan& seam : kSeams) {
      SCOPED_TRACE(seamName(seam));
      EXPECT_EQ(alone, handedFrom(text, pairs, seam));
    }
  }
  // Not a rule of behaviour, but the places a batch gives are found by its
  // own walk, which a reader that never batched would not test.
  std::mt19937 again(17);
  const std::string text = pairText(again, 3000, false).orderAndPairs();
  EXPECT_GT(readPairsFrom(text, 3000, pairPlan(4, 4096, 64)).batched, 2000u);
}

struct Loaded {
  std::string failure;
  std::vector<std::uint64_t> values;
  std::vector<std::int32_t> columns;
};

// The whole loader by `plan`.
Loaded load(const std::string& text, const WorkPlan& plan) {
  ScratchDir dir;
  writeText("filematr.dat", text);
  Loaded loaded;
  try {
    LowerMatrix m(plan);
    for (std::uint32_t k = 0; k <= m.nnz; ++k) {
      loaded.values.push_back(bits(m.offVal[k]));
      loaded.columns.push_back(m.offCol[k]);
    }
    EXPECT_TRUE(m.inFile.good());
  } catch (const FatalStop& stop) {
    loaded.failure = stop.message;
  }
  return loaded;
}

TEST(PairReader, LoadsTheSameMatrixWhateverTheSeams) {
  std::mt19937 random(13);
  for (int round = 0; round < 12; ++round) {
    // Order 300 holds any column below 300; the pairs fill rows 2.. three
    // to a row.
    const std::uint32_t n = 300, pairs = 200 + static_cast<std::uint32_t>(random() % 300);
    MatrixText matrix(n);
    matrix.diagonal("1.5");
    for (std::uint32_t k = 0; k < pairs; ++k) {
      const std::string value = std::to_string(random() % 1000 / 8.0);
      matrix.pair(2 + k / 3, value, static_cast<std::int64_t>(random() % n));
    }
    // A word, or a number with a letter in it, in place of a number; or the
    // file cut short after a pair or inside one.
    if (round % 3 == 1) matrix.word(random() % (2 * pairs), random() % 2 ? "x" : "7x5");
    if (round % 3 == 2) {
      const std::uint32_t cut = static_cast<std::uint32_t>(random() % pairs);
      if (random() % 2)
        matrix.cutAfterPairs(cut);
      else
        matrix.cutInHalfPair(cut);
    }
    const std::string text = matrix.text();
    SCOPED_TRACE("round " + std::to_string(round));
    const Loaded expected = load(text, WorkPlan{});
    for (const WorkPlan& seam : kSeams) {
      SCOPED_TRACE(seamName(seam));
      const Loaded actual = load(text, seam);
      EXPECT_EQ(expected.failure, actual.failure);
      EXPECT_EQ(expected.values, actual.values);
      EXPECT_EQ(expected.columns, actual.columns);
    }
  }
}

}  // namespace
