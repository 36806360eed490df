#include "check/pair_check.h"

#include <algorithm>

#include "matrix/load_rules.h"

PairCheck::PairCheck(const std::int32_t* rowStart, std::uint32_t n, Findings& findings,
                     PictureGrid* picture)
    : rowStart_(rowStart),
      n_(n),
      entries_(rowStart[std::size_t{n} + 1]),
      findings_(findings),
      picture_(picture),
      rowEnd_(rowStart[1]) {}

void PairCheck::nextRow() {
  if (smallest_ < row_) profile_ += row_ - smallest_;
  ++row_;
  rowEnd_ = rowStart_[row_ + 1];
  smallest_ = row_;
  before_ = 0;
}

void PairCheck::finish() {
  if (smallest_ < row_) profile_ += row_ - smallest_;
  smallest_ = row_;
}

void PairCheck::take(const PairSpan& pairs) {
  const std::uint32_t whole = pairs.lastHasColumn ? pairs.count : pairs.count - 1;
  for (std::uint32_t p = 0; p < whole;) {
    while (static_cast<std::int64_t>(pairs.first) + p >= rowEnd_) nextRow();
    const std::int64_t end = std::min<std::int64_t>(whole, rowEnd_ - pairs.first);
    p = takeRow(pairs, p, static_cast<std::uint32_t>(end));
  }
  read_ = std::uint64_t{pairs.first} + whole;
  if (whole < pairs.count) {
    // A value whose column the file does not hold: it reads 0.
    while (static_cast<std::int64_t>(pairs.first) + whole >= rowEnd_) nextRow();
    valueAlone_ = true;
    if (row_ != 0) stored(pairs.values[whole], 0, pairs, whole);
  }
}

// Pairs p..end-1, all of the row at hand; where they end. Nearly every pair
// lies below the diagonal, after the column before it in its row (or first),
// and is not zero: those take a few instructions, in locals that the pairs
// cannot alias.
std::uint32_t PairCheck::takeRow(const PairSpan& pairs, std::uint32_t p,
                                 std::uint32_t end) {
  const std::uint64_t row = row_;
  std::int32_t before = before_;
  for (; p < end; ++p) {
    const std::int32_t c = pairs.columns[p];
    const double v = pairs.values[p];
    if (c > before && static_cast<std::uint64_t>(c) < row && v != 0.0) {
      if (static_cast<std::uint64_t>(c) < smallest_) {
        smallest_ = static_cast<std::uint64_t>(c);
        bandwidth_ = std::max(bandwidth_, row - smallest_);
      }
      before = c;
      if (picture_ != nullptr) picture_->entry(row, c, v);
    } else {
      before_ = before;
      judge(c, v, pairs, p);
      before = before_;
    }
  }
  before_ = before;
  return p;
}

// Any pair, with all it may show.
void PairCheck::judge(std::int32_t c, double v, const PairSpan& pairs, std::uint32_t p) {
  if (!columnFits(c, n_)) {
    if (findings_.count(Kind::kColumnRange))
      findings_.add({Kind::kColumnRange, true, pairs.places->at(2 * std::uint64_t{p} + 1),
                     textColumnRange(column(p, pairs), c, n_)});
    before_ = 0;
    return;
  }
  // Pairs before the first row start belong to no row: the run shows none
  // of them.
  if (row_ == 0) return;
  stored(v, c, pairs, p);
  if (c == 0) {
    if (findings_.count(Kind::kColumnZero))
      findings_.add({Kind::kColumnZero, true, pairs.places->at(2 * std::uint64_t{p} + 1),
                     textColumnZero(column(p, pairs))});
    before_ = 0;
    return;
  }
  const auto j = static_cast<std::uint64_t>(c);
  if (j >= row_) {
    if (findings_.count(Kind::kUpper))
      findings_.add({Kind::kUpper, true, pairs.places->at(2 * std::uint64_t{p} + 1),
                     textUpper(column(p, pairs), c, row_)});
  } else if (j < smallest_) {
    smallest_ = j;
    bandwidth_ = std::max(bandwidth_, row_ - j);
  }
  judgeOrder(c, pairs, p);
  if (picture_ != nullptr) picture_->entry(row_, c, v);
}

void PairCheck::judgeOrder(std::int32_t c, const PairSpan& pairs, std::uint32_t p) {
  if (before_ != 0 && c <= before_) {
    const Kind kind = c < before_ ? Kind::kUnsorted : Kind::kDuplicate;
    if (findings_.count(kind))
      findings_.add({kind, true, pairs.places->at(2 * std::uint64_t{p} + 1),
                     kind == Kind::kUnsorted ? textUnsorted(column(p, pairs), c, before_)
                                             : textDuplicate(column(p, pairs), c)});
  }
  before_ = c;
}

// A value of the row at hand, in `column` as read (the run's zero report
// names it so).
void PairCheck::stored(double v, std::int64_t column, const PairSpan& pairs,
                       std::uint32_t p) {
  if (v != 0.0) return;
  if (p + 1 == pairs.count && pairs.lastUnderflowed && findings_.count(Kind::kUnderflow))
    findings_.add(
        {Kind::kUnderflow, true, pairs.places->at(2 * std::uint64_t{p}),
         textUnderflow(dueValue(std::uint64_t{pairs.first} + p, entries_, row_))});
  ++zeros_;
  if (findings_.count(Kind::kZero))
    findings_.add({Kind::kZero, true, pairs.places->at(2 * std::uint64_t{p}),
                   textZero(row_, column)});
}

std::string PairCheck::column(std::uint32_t p, const PairSpan& pairs) const {
  return dueColumn(std::uint64_t{pairs.first} + p, entries_, row_);
}

std::uint64_t missingPairsReported(std::uint64_t read, bool valueAlone,
                                   std::int64_t firstRowStart, std::int64_t entries) {
  const std::uint64_t firstMissing = read + (valueAlone ? 1 : 0);
  const std::uint64_t firstReported =
      std::max<std::uint64_t>(firstMissing, static_cast<std::uint64_t>(firstRowStart));
  const auto count = static_cast<std::uint64_t>(entries);
  return count > firstReported ? count - firstReported : 0;
}
