#include "matrix/matrix_walk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "matrix/pair_reader.h"

// Where the pair reader converts the pairs, and the sink it hands them to.
class MatrixWalk::PairRooms final : public PairSink {
 public:
  PairRooms(MatrixSink& sink, double* values, std::int32_t* columns)
      : sink_(sink), values_(values), columns_(columns) {}

  Room room(std::uint32_t first, std::uint32_t count) override {
    if (values_ != nullptr) return {values_ + first, columns_ + first};
    // Two rooms in turn, each as large as the largest batch it held: the
    // reader converts into one while the sink takes the pairs of the other.
    next_ = 1 - next_;
    std::vector<double>& values = ownValues_[next_];
    std::vector<std::int32_t>& columns = ownColumns_[next_];
    if (values.size() < count) {
      values.resize(count);
      columns.resize(count);
    }
    return {values.data(), columns.data()};
  }
  void take(const PairSpan& pairs) override {
    held_ = pairs.first + pairs.count;
    sink_.pairs(pairs);
  }
  // The pairs from the first on that the file holds, or the value of.
  std::uint32_t held() const { return held_; }

 private:
  MatrixSink& sink_;
  double* const values_;
  std::int32_t* const columns_;
  std::vector<double> ownValues_[2];
  std::vector<std::int32_t> ownColumns_[2];
  int next_ = 0;
  std::uint32_t held_ = 0;
};

MatrixWalk::MatrixWalk(std::istream& in, const WorkPlan& plan)
    : MatrixWalk(in, plan, Layout()) {}

MatrixWalk::MatrixWalk(std::istream& in, const WorkPlan& plan, const Layout& layout)
    : in_(in), plan_(plan), layout_(layout), numbers_(in, plan.readBlock) {}

namespace {

// Row starts 1..last moved by `shift`, those that would leave the 32 bits
// kept at the end they would pass, outside the entries all the same.
void shiftRowStarts(std::int32_t* rowStart, std::uint64_t last, std::int32_t shift) {
  for (std::uint64_t i = 1; i <= last; ++i) {
    const std::int64_t moved = std::int64_t{rowStart[i]} + shift;
    rowStart[i] =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, INT32_MIN, INT32_MAX));
  }
}

}  // namespace

// Where a number was due and the extraction failed.
void MatrixWalk::numberFailed(Section section, std::uint64_t index) {
  fault_.kind = Fault::Kind::kNumber;
  fault_.section = section;
  fault_.index = index;
  fault_.at = numbers_.lastStart();
  if (in_.bad()) {
    fault_.unreadable = true;
  } else if (in_.eof() && fault_.at == numbers_.consumed()) {
    fault_.textEnded = true;
  } else {
    // Failing, the extraction stores the largest value for a number out of
    // range and zero for one that is none.
    fault_.outOfRange = numbers_.lastOutOfRange();
  }
}

// Where a number was due and the text had ended.
void MatrixWalk::textEnded(Section section, std::uint64_t index) {
  fault_.kind = Fault::Kind::kNumber;
  fault_.section = section;
  fault_.index = index;
  fault_.at = numbers_.consumed();
  fault_.textEnded = true;
}

bool MatrixWalk::order(MatrixSink& sink, const std::filesystem::path& file) {
  numbers_.skipByteOrderMark();
  numbers_ >> n_;
  if (numbers_.failed()) {
    numberFailed(Section::kOrder, 0);
    return false;
  }
  places_.order = numbers_.lastStart();
  if (layout_.numberAfterOrder && numbers_.good()) {
    std::uint32_t count = 0;
    numbers_ >> count;
    if (numbers_.failed()) {
      numberFailed(Section::kOrder, 1);
      return false;
    }
    places_.afterOrder = numbers_.lastStart();
  }
  if (!numbers_.good()) {
    if (n_ > 0 && layout_.diagonalSection)
      textEnded(Section::kDiagonal, 1);
    else
      textEnded(Section::kRowStarts, 1);
    return false;
  }
  // The refusal that an allocation would make comes first; then a file too
  // short for its order is refused before its arrays take any memory.
  if (!orderFits(n_)) {
    fault_.kind = Fault::Kind::kTooLarge;
    fault_.at = places_.order;
    return false;
  }
  if (!roomInFile(file)) {
    fault_.kind = Fault::Kind::kShortFile;
    fault_.at = places_.order;
    fault_.left = bytesAfter(file, numbers_.consumed()).value_or(0);
    return false;
  }
  sink.order(n_);
  return true;
}

// Whether the file has room after the order for the numbers that follow it,
// each a character with whitespace before it.
bool MatrixWalk::roomInFile(const std::filesystem::path& file) const {
  const std::optional<std::uint64_t> left = bytesAfter(file, numbers_.consumed());
  if (!layout_.diagonalSection || !layout_.entryCount) {
    const std::uint64_t numbers = std::uint64_t{n_} * (layout_.diagonalSection ? 2 : 1) +
                                  (layout_.entryCount ? 1 : 0);
    return !left || *left >= 2 * numbers;
  }
  return roomForOrder(left, n_);
}

bool MatrixWalk::diagonal(MatrixSink& sink) {
  if (!layout_.diagonalSection) return true;
  // Reading stops at the first number that fails: those after it could not
  // be read either.
  for (std::uint64_t i = 1; i <= n_; ++i) {
    ValueRead value;
    numbers_ >> value.value;
    if (numbers_.failed()) {
      numberFailed(Section::kDiagonal, i);
      return false;
    }
    value.at = numbers_.lastStart();
    value.underflowed = numbers_.lastUnderflowed();
    sink.diagonal(static_cast<std::uint32_t>(i), value);
  }
  if (numbers_.good()) return true;
  textEnded(Section::kRowStarts, 1);
  return false;
}

bool MatrixWalk::rowStarts(MatrixSink& sink, std::int32_t* rowStart) {
  if (rowStart == nullptr) {
    ownRowStart_.reset(new std::int32_t[std::size_t{n_} + 2]);
    rowStart = ownRowStart_.get();
  }
  rowStart[0] = 0;
  // The last row start may be the file's last character: end-of-file alone
  // is no error, a failed extraction is.
  const std::uint64_t last = std::uint64_t{n_} + (layout_.entryCount ? 1 : 0);
  for (std::uint64_t i = 1; i <= last; ++i) {
    numbers_ >> rowStart[i];
    if (numbers_.failed()) {
      numberFailed(Section::kRowStarts, i);
      return false;
    }
    if (i == 1) places_.firstRowStart = numbers_.lastStart();
  }
  places_.entryCount = numbers_.lastStart();
  if (!layout_.entryCount) {
    const std::int64_t cells = std::int64_t{n_} * (std::int64_t{n_} - 1) / 2;
    rowStart[std::size_t{n_} + 1] =
        static_cast<std::int32_t>(std::min<std::int64_t>(cells, INT32_MAX));
  }
  if (layout_.rowStartShift != 0) shiftRowStarts(rowStart, last, layout_.rowStartShift);
  rowStart_ = rowStart;
  // The entry count first: each row start is judged against it.
  const std::int64_t entries = rowStart[std::size_t{n_} + 1];
  const bool fits = layout_.everyCell
                        ? entries >= 0 && entries <= std::int64_t{n_} * std::int64_t{n_}
                        : entryCountFits(entries, n_);
  if (!fits) {
    fault_.kind = Fault::Kind::kEntryCount;
    fault_.section = Section::kRowStarts;
    fault_.at = places_.entryCount;
    return false;
  }
  const RowStartCheck check = firstRowStartFault(rowStart, n_);
  if (check.fault != RowStartFault::kNone) {
    fault_.kind = Fault::Kind::kRowStart;
    fault_.at = places_.firstRowStart;
    fault_.section = Section::kRowStarts;
    fault_.row = check.row;
    fault_.rowStart = check.fault;
    return false;
  }
  sink.rowStarts(rowStart);
  return true;
}

bool MatrixWalk::pairs(MatrixSink& sink, double* values, std::int32_t* columns) {
  const auto count = static_cast<std::uint32_t>(rowStart_[std::size_t{n_} + 1]);
  PairRooms rooms(sink, values, columns);
  const PairsRead read = readPairs(numbers_, rooms, count, plan_);
  if (numbers_.failed()) {
    const std::uint64_t k = read.failedNumber / 2;
    const std::int32_t* const starts = rowStart_ + 1;
    numberFailed(Section::kPairs, read.failedNumber);
    fault_.row = static_cast<std::uint64_t>(
        std::upper_bound(starts, starts + n_, static_cast<std::int64_t>(k)) - starts);
    return false;
  }
  // Only now, and only where the input ran out: a file that claims more
  // pairs than it holds takes memory for what it holds. The column of a
  // value alone is already 0.
  if (values != nullptr) {
    std::fill(values + rooms.held(), values + count, 0.0);
    std::fill(columns + rooms.held(), columns + count, 0);
  }
  sink.pairsEnd(numbers_.consumed());
  return true;
}
