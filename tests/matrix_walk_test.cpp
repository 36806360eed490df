#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/load_rules.h"
#include "matrix/matrix_walk.h"
#include "platform/text_mode.h"
#include "support/files.h"
#include "support/matrix_text.h"
#include "support/pair_outcome.h"
#include "support/paths.h"
#include "support/recording_sink.h"
#include "support/strings.h"
#include "work/work_plan.h"

namespace {

using Fault = MatrixWalk::Fault;
using Kind = MatrixWalk::Fault::Kind;
using Section = MatrixWalk::Section;
using Number = RecordingSink::Number;

// What a walk of a file handed over and where it stopped.
struct Walked {
  RecordingSink sink;
  Fault fault;
  MatrixWalk::Places places;
  std::vector<double> values;  // the pairs, when read into arrays given
  std::vector<std::int32_t> columns;
};

// The file walked as the check walks it, every step in turn until one
// stops; with `arrays`, the pairs into arrays of the walk's caller.
Walked walkFile(const fs::path& file, const WorkPlan& plan, bool arrays = false) {
  Walked walked;
  std::ifstream in(file, std::ios_base::in | textFileMode());
  MatrixWalk walk(in, plan);
  RecordingSink& sink = walked.sink;
  if (walk.order(sink, file) && walk.diagonal(sink) && walk.rowStarts(sink)) {
    const auto count = static_cast<std::size_t>(walk.rowStart()[walk.n() + 1]);
    walked.values.assign(arrays ? count : 0, -1.0);
    walked.columns.assign(arrays ? count : 0, -1);
    if (arrays)
      walk.pairs(sink, walked.values.data(), walked.columns.data());
    else
      walk.pairs(sink);
  }
  walked.fault = walk.fault();
  walked.places = walk.places();
  return walked;
}

// The sections of a file that reads whole, as the stream library reads them,
// each number with the place where its text begins.
struct StreamRead {
  std::uint32_t n = 0;
  std::vector<Number> diagonal;
  std::vector<std::int32_t> rowStart{0};
  std::vector<Number> pairNumbers;
  std::uint64_t firstRowStart = 0, entryCount = 0;
  std::uint64_t end = 0;  // after the last pair
};

StreamRead streamRead(const std::string& text) {
  const std::size_t mark = startsWith(text, "\xEF\xBB\xBF") ? 3 : 0;
  std::istringstream in(text.substr(mark));
  StreamRead read;
  const auto place = [&] { return mark + static_cast<std::uint64_t>(in.tellg()); };
  in >> read.n;
  for (std::uint32_t i = 1; i <= read.n; ++i) {
    in >> std::ws;
    const std::uint64_t at = place();
    double value = 0.0;
    in >> value;
    read.diagonal.push_back({value, at, false});
  }
  for (std::uint32_t i = 1; i <= read.n + 1; ++i) {
    in >> std::ws;
    (i == 1 ? read.firstRowStart : read.entryCount) = place();
    std::int32_t start = 0;
    in >> start;
    read.rowStart.push_back(start);
  }
  for (std::int32_t k = 0; k < 2 * read.rowStart.back(); ++k) {
    in >> std::ws;
    const std::uint64_t at = place();
    double value = 0.0;
    std::int32_t column = 0;
    if (k % 2 == 0)
      in >> value;
    else
      in >> column;
    read.pairNumbers.push_back({k % 2 == 0 ? value : column, at, false});
  }
  read.end = in.good() ? place() : text.size();
  return read;
}

void expectNumbers(const std::vector<Number>& got, const std::vector<Number>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].value, expected[k].value) << "number " << k;
    EXPECT_EQ(got[k].at, expected[k].at) << "number " << k;
  }
}

// The pairs end after the last, where the stream stops reading them, or in
// the whitespace after it when they were converted in batches.
void expectEndOfPairs(const std::string& text, std::uint64_t end, std::uint64_t last) {
  ASSERT_GE(end, last);
  ASSERT_LE(end, text.size());
  EXPECT_GE(text.find_first_not_of(" \t\r\n", last), end)
      << "the pairs end at " << end << ", the last at " << last;
}

// Every section handed over in the file's order, each number as the stream
// reads it, at the place the stream finds it, whether the pairs are read one
// at a time or in batches on threads, into the walk's rooms or into arrays.
TEST(MatrixWalk, HandsEverySectionOverInOrderAsTheStreamReadsIt) {
  const std::string text =
      "\xEF\xBB\xBF" +
      replaced(replaced(randomMatrix(300, 0.05, false, 3), "\n", "\r\n"), " ", " \t");
  const StreamRead expected = streamRead(text);
  ASSERT_GT(expected.pairNumbers.size(), 4000u);
  ScratchDir dir;
  writeText("walked.dat", text);
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 97, 7), pairPlan(2, 4096, 64)}) {
    for (const bool arrays : {false, true}) {
      SCOPED_TRACE("threads " + std::to_string(plan.threads) +
                   (arrays ? ", arrays" : ""));
      const Walked walked = walkFile("walked.dat", plan, arrays);
      const RecordingSink& sink = walked.sink;
      EXPECT_EQ(walked.fault.kind, Kind::kNone);
      EXPECT_TRUE(sink.inOrder) << sink.parts;
      EXPECT_EQ(sink.parts.substr(0, 1 + expected.n + 1),
                "o" + std::string(expected.n, 'd') + "r");
      EXPECT_EQ(sink.parts.back(), 'e');
      // The threads converted the pairs in batches, each a span of many.
      const auto spans =
          static_cast<std::size_t>(std::count(sink.parts.begin(), sink.parts.end(), 'p'));
      if (plan.threads > 1) {
        EXPECT_LT(spans, expected.pairNumbers.size() / 4);
      }
      EXPECT_EQ(sink.n, expected.n);
      expectNumbers(sink.diagonalValues, expected.diagonal);
      EXPECT_EQ(sink.rowStart, expected.rowStart);
      EXPECT_EQ(walked.places.order, 3u);
      EXPECT_EQ(walked.places.firstRowStart, expected.firstRowStart);
      EXPECT_EQ(walked.places.entryCount, expected.entryCount);
      expectNumbers(sink.pairNumbers, expected.pairNumbers);
      expectEndOfPairs(text, sink.end, expected.end);
      for (std::size_t k = 0; k < walked.values.size(); ++k) {
        ASSERT_EQ(walked.values[k], sink.pairNumbers[2 * k].value) << "pair " << k;
        ASSERT_EQ(walked.columns[k], sink.pairNumbers[2 * k + 1].value) << "pair " << k;
      }
    }
  }
}

// Where the walk stops, what it says of it, and what it handed over first.
TEST(MatrixWalk, StopsWhereARunRefusesAndSaysWhy) {
  struct Case {
    const char* what;
    std::string text;
    Kind kind;
    Section section;
    std::uint64_t index, row, at;  // for kNone, `at` is where the pairs end
    bool textEnded;
    const char* parts;  // handed over, the pairs' spans as one p
  };
  const Case cases[] = {
      {"a word for the order", "x", Kind::kNumber, Section::kOrder, 0, 0, 0, false, ""},
      {"an empty file", "", Kind::kNumber, Section::kOrder, 0, 0, 0, true, ""},
      {"the order alone", "3", Kind::kNumber, Section::kDiagonal, 1, 0, 1, true, ""},
      {"order 0 alone", "0", Kind::kNumber, Section::kRowStarts, 1, 0, 1, true, ""},
      {"arrays over 4 GiB", "4294967295 1", Kind::kTooLarge, Section::kOrder, 0, 0, 0,
       false, ""},
      {"too short for its order",
       "\xEF\xBB\xBF"
       "9 1 2",
       Kind::kShortFile, Section::kOrder, 0, 0, 3, false, ""},
      {"a word among the diagonal", "2 1 x 0 0 0", Kind::kNumber, Section::kDiagonal, 2,
       0, 4, false, "od"},
      {"the diagonal ends the text", "1      5", Kind::kNumber, Section::kRowStarts, 1, 0,
       8, true, "od"},
      {"a word among the row starts", "1 5 0 x", Kind::kNumber, Section::kRowStarts, 2, 0,
       6, false, "od"},
      {"an entry count above the cells", "2 1 2 0 0 5", Kind::kEntryCount,
       Section::kRowStarts, 0, 0, 10, false, "odd"},
      {"a row start past the entry count", "3 1 2 3 0 2 1 1", Kind::kRowStart,
       Section::kRowStarts, 0, 2, 8, false, "oddd"},
      {"a row start below the one before", "3 1 2 3 0 1 0 1", Kind::kRowStart,
       Section::kRowStarts, 0, 3, 8, false, "oddd"},
      {"a word for a column", "2 1 2 0 0 1 5 x", Kind::kNumber, Section::kPairs, 1, 2, 14,
       false, "oddr"},
      {"a word for the second value", "3 1 2 3 0 0 1 2 -1 1 y 2", Kind::kNumber,
       Section::kPairs, 2, 3, 21, false, "odddrp"},
      {"the last pair and text after it", "2 1 2 0 0 1 5 1 7", Kind::kNone,
       Section::kOrder, 0, 0, 15, false, "oddrpe"},
      {"a value alone", "2 1 2 0 0 1 5", Kind::kNone, Section::kOrder, 0, 0, 13, false,
       "oddrpe"},
      {"no pairs at all", "2 1 2 0 0 1\n", Kind::kNone, Section::kOrder, 0, 0, 12, false,
       "oddre"},
  };
  for (const Case& c : cases) {
    for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 8, 3)}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(plan.threads));
      ScratchDir dir;
      writeText("case.dat", c.text);
      const Walked walked = walkFile("case.dat", plan);
      const Fault& fault = walked.fault;
      EXPECT_EQ(fault.kind, c.kind);
      std::string parts = walked.sink.parts;
      parts.erase(std::unique(parts.begin(), parts.end(),
                              [](char a, char b) { return a == 'p' && b == 'p'; }),
                  parts.end());
      EXPECT_EQ(parts, c.parts);
      EXPECT_TRUE(walked.sink.inOrder);
      if (c.kind == Kind::kNone) {
        expectEndOfPairs(c.text, walked.sink.end, c.at);
        continue;
      }
      EXPECT_EQ(fault.section, c.section);
      EXPECT_EQ(fault.index, c.index);
      EXPECT_EQ(fault.row, c.row);
      EXPECT_EQ(fault.at, c.at);
      EXPECT_EQ(fault.textEnded, c.textEnded);
    }
  }
}

// What the check words from a fault besides its kind and place.
TEST(MatrixWalk, SaysWhatTheCheckWordsAFaultBy) {
  ScratchDir dir;
  writeText("range.dat", "2 1 1e999 0 0 0");
  EXPECT_TRUE(walkFile("range.dat", WorkPlan{}).fault.outOfRange);
  writeText("word.dat", "2 1 x 0 0 0");
  EXPECT_FALSE(walkFile("word.dat", WorkPlan{}).fault.outOfRange);
  writeText("short.dat", "9 1 2");
  EXPECT_EQ(walkFile("short.dat", WorkPlan{}).fault.left, 4u);
  writeText("decreasing.dat", "3 1 2 3 0 1 0 1");
  EXPECT_EQ(walkFile("decreasing.dat", WorkPlan{}).fault.rowStart,
            RowStartFault::kDecreasing);
  writeText("outside.dat", "3 1 2 3 0 2 1 1");
  EXPECT_EQ(walkFile("outside.dat", WorkPlan{}).fault.rowStart, RowStartFault::kOutside);
  // A value too small for a double reads 0.0, on the diagonal and among the pairs.
  writeText("tiny.dat", "2 1e-400 2 0 0 1 -1e-999 1");
  const RecordingSink sink = walkFile("tiny.dat", WorkPlan{}).sink;
  ASSERT_EQ(sink.diagonalValues.size(), 2u);
  EXPECT_TRUE(sink.diagonalValues[0].underflowed);
  EXPECT_EQ(sink.diagonalValues[0].value, 0.0);
  EXPECT_FALSE(sink.diagonalValues[1].underflowed);
  ASSERT_EQ(sink.pairNumbers.size(), 2u);
  EXPECT_TRUE(sink.pairNumbers[0].underflowed);
}

// Every file that a run refuses stops the walk, with the refusal of an
// allocation exactly for those refused for want of memory, but for columns
// outside 0..n, which the walk hands over for its sinks to judge; nothing
// is handed over past the section that stops it.
TEST(MatrixWalk, StopsForEveryRefusedFixtureButItsColumns) {
  for (const fs::path& file : fixtureFiles({"mem_alloc_err", "read_data_error"})) {
    SCOPED_TRACE(fixtureName(file));
    const Walked walked = walkFile(file, pairPlan(3, 8, 3));
    const RecordingSink& sink = walked.sink;
    EXPECT_TRUE(sink.inOrder) << sink.parts;
    const bool memory = file.parent_path().filename() == "mem_alloc_err";
    if (walked.fault.kind == Kind::kNone) {
      EXPECT_FALSE(memory);
      bool outside = false;
      for (std::size_t k = 1; k < sink.pairNumbers.size(); k += 2)
        outside =
            outside ||
            !columnFits(static_cast<std::int32_t>(sink.pairNumbers[k].value), sink.n);
      EXPECT_TRUE(outside) << "the walk and its sink let the file through";
      continue;
    }
    EXPECT_EQ(walked.fault.kind == Kind::kTooLarge, memory);
    EXPECT_EQ(sink.parts.find('e'), std::string::npos);
    // What each section's fault may follow.
    const std::string before[] = {"", "od", "od", "odrp"};
    EXPECT_EQ(
        sink.parts.find_first_not_of(before[static_cast<int>(walked.fault.section)]),
        std::string::npos)
        << sink.parts;
  }
}

}  // namespace
