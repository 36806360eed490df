#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>

#include "matrix/load_rules.h"
#include "matrix/matrix_sink.h"
#include "matrix/number_scanner.h"
#include "work/work_plan.h"

// The one reading of the matrix file's grammar: its four sections in their
// order, a step each, every number read by the number scanner and the pairs
// by the pair reader, under the rules of load_rules.h. Each step hands what
// it reads to a sink as it reads it and returns false where a run refuses
// the file; fault() then says why and where.
//
//   order(sink, file)   n; arrays of 4 GiB at most; room in the file for n
//   diagonal(sink)      diag[1..n], each value with its place
//   rowStarts(sink)     rowStart[1..n+1]; the entry count, then each start,
//                       found to fit
//   pairs(sink)         rowStart[n+1] pairs, or as many as the text holds,
//                       a span at a time; then the section's end
//
// The steps run in that order, each once, until one returns false. The
// loader runs them one by one and takes its arrays between them; the check
// runs them all. The walk judges what it needs to go on reading; the values
// it hands over (a column's range, a zero) are the sinks' to judge.
class MatrixWalk {
 public:
  enum class Section : std::uint8_t { kOrder, kDiagonal, kRowStarts, kPairs };

  // What stopped the walk, where (a byte offset of the file, a byte order
  // mark counted), and what was due there.
  struct Fault {
    enum class Kind : std::uint8_t {
      kNone,
      kNumber,      // a number due does not read, or the text ended before it
      kTooLarge,    // the arrays of the order exceed 4 GiB (orderFits)
      kShortFile,   // the file is too short for its order (roomForOrder)
      kEntryCount,  // the last row start lies outside 0..n(n-1)/2
      kRowStart,    // a row start lies outside 0..nnz or below the one before
    };
    Kind kind = Kind::kNone;
    // kNumber: where the number began, or where the text ended; kTooLarge,
    // kShortFile: the order's place; kEntryCount: the last row start's;
    // kRowStart: the first row start's, as the walk keeps no place of the
    // others (reading on from there finds the row's).
    std::uint64_t at = 0;
    // The section of the number due, or of the rule broken. kNumber: the
    // number due there, diagonal value or row start `index` (from 1), or
    // number `index` of the pairs (2k the value of pair k, 2k + 1 its
    // column) in row `row` (0 before row 1). kRowStart: `row` is the row
    // whose start does not fit, `rowStart` how.
    Section section = Section::kOrder;
    std::uint64_t index = 0;
    std::uint64_t row = 0;
    bool textEnded = false;   // the text ended where the number was due
    bool outOfRange = false;  // the number is out of range for its type
    bool unreadable = false;  // the file could not be read there
    std::uint64_t left = 0;   // kShortFile: the bytes after the order
    RowStartFault rowStart = RowStartFault::kNone;
  };

  // How the file's sections lie: as a run reads them (the default), or as a
  // file that a mistake has given other sections, which the check reads to
  // find that mistake.
  struct Layout {
    bool numberAfterOrder = false;  // an unsigned number follows the order
    bool diagonalSection = true;    // false: the row starts follow the order
    // false: only n row starts, and the pairs run to the end of the text
    // (as many as the lower triangle holds at most); the row starts are
    // then judged against that many.
    bool entryCount = true;
    std::int32_t rowStartShift = 0;  // added to every row start read
    // The entry count may be that of every cell, n * n, for a file that
    // holds more than the lower triangle.
    bool everyCell = false;
  };

  // Where the walk found the numbers that the rules of the order and the
  // row starts name.
  struct Places {
    std::uint64_t order = 0;
    std::uint64_t afterOrder = 0;  // Layout::numberAfterOrder: that number
    std::uint64_t firstRowStart = 0;
    std::uint64_t entryCount = 0;  // the last row start
  };

  // Reads `in`, which nothing else reads while the walk does, in blocks of
  // the plan's size, and converts pairs on its threads.
  MatrixWalk(std::istream& in, const WorkPlan& plan);
  // The same, with the file's sections as `layout` has them.
  MatrixWalk(std::istream& in, const WorkPlan& plan, const Layout& layout);
  MatrixWalk(const MatrixWalk&) = delete;
  MatrixWalk& operator=(const MatrixWalk&) = delete;

  // After a UTF-8 byte order mark. `file` is what `in` reads: its size,
  // where it is known beforehand, says whether it has room for the order.
  bool order(MatrixSink& sink, const std::filesystem::path& file);
  bool diagonal(MatrixSink& sink);
  // Into rowStart[0..n+1] when given (the loader's array), otherwise into
  // the walk's own; [0] is set to 0.
  bool rowStarts(MatrixSink& sink, std::int32_t* rowStart = nullptr);
  // Pair k into values[k] and columns[k] when given (the loader's arrays,
  // of rowStart[n+1] elements; those the file does not hold are set to 0.0
  // in column 0, so that nothing needs to be in them beforehand), otherwise
  // into rooms of the walk's own, two in turn, as the pair reader asks.
  bool pairs(MatrixSink& sink, double* values = nullptr, std::int32_t* columns = nullptr);

  const Fault& fault() const { return fault_; }
  const Places& places() const { return places_; }
  std::uint32_t n() const { return n_; }
  // rowStart[0..n+1] once rowStarts() has read them all, whether they fit
  // or not; null before.
  const std::int32_t* rowStart() const { return rowStart_; }
  // The scanner, for what a check reads after the walk.
  NumberScanner& numbers() { return numbers_; }

 private:
  class PairRooms;

  void numberFailed(Section section, std::uint64_t index);
  void textEnded(Section section, std::uint64_t index);

  bool roomInFile(const std::filesystem::path& file) const;

  std::istream& in_;
  const WorkPlan& plan_;
  const Layout layout_;
  NumberScanner numbers_;
  Fault fault_;
  Places places_;
  std::uint32_t n_ = 0;
  std::unique_ptr<std::int32_t[]> ownRowStart_;
  std::int32_t* rowStart_ = nullptr;
};
