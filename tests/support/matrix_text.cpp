/*
 * Builds the text of a matrix file from a description gathered call by call. The setters only
 * record; rows are put in order and counted when text() or orderAndPairs() is called. Both end in
 * appendPairs(), which writes the pairs by row and applies the word, spacing, cut and trailing
 * settings. randomMatrix() drives the same builder from a seeded generator.
 */
#include "support/matrix_text.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

MatrixText::MatrixText(std::uint64_t order) : order_(order) {}

MatrixText& MatrixText::diagonal(const std::string& value) {
  diagonal_ = value;
  return *this;
}

MatrixText& MatrixText::diagonal(std::uint64_t row, const std::string& value) {
  if (row < 1 || row > order_) throw std::out_of_range("no such row");
  diagonalOf_[row] = value;
  return *this;
}

MatrixText& MatrixText::pair(std::uint64_t row, const std::string& value,
                             std::int64_t column) {
  if (row < 1 || row > order_) throw std::out_of_range("no such row");
  // emplace leaves a known value's index alone and returns it: "1.5", "-2", "1.5" get 0, 1, 0, and
  // values_ grows only for the first two.
  const auto known =
      valueIndex_.emplace(value, static_cast<std::uint32_t>(values_.size()));
  if (known.second) values_.push_back(value);
  pairs_.push_back({row, known.first->second, column});
  return *this;
}

MatrixText& MatrixText::entry(std::uint64_t row, std::uint64_t column,
                              const std::string& value) {
  // The diagonal has its own section, so this cell does not count as a pair.
  if (row == column) return diagonal(row, value);
  return pair(row, value, static_cast<std::int64_t>(column));
}

MatrixText& MatrixText::lineEnd(const std::string& end) {
  lineEnd_ = end;
  return *this;
}

MatrixText& MatrixText::spaceAfter(std::uint64_t number, const std::string& space) {
  spaces_[number] = space;
  return *this;
}

MatrixText& MatrixText::rowStart(std::uint64_t k, std::int64_t value) {
  if (k > order_) throw std::out_of_range("no such row start");
  rowStarts_[k] = value;
  return *this;
}

MatrixText& MatrixText::entryCount(std::int64_t value) { return rowStart(order_, value); }

MatrixText& MatrixText::word(std::uint64_t number, const std::string& text) {
  words_[number] = text;
  return *this;
}

MatrixText& MatrixText::cutAfterPairs(std::uint64_t pairs) {
  cut_ = 2 * pairs;
  return *this;
}

MatrixText& MatrixText::cutInHalfPair(std::uint64_t pairs) {
  // Three pairs and a half are numbers 0..6, so seven numbers are written.
  cut_ = 2 * pairs + 1;
  return *this;
}

MatrixText& MatrixText::trailing(const std::string& text) {
  trailing_ = text;
  return *this;
}

std::string MatrixText::text() const {
  std::string out = std::to_string(order_) + lineEnd_;
  for (std::uint64_t i = 1; i <= order_; ++i) {
    const auto own = diagonalOf_.find(i);
    out += own != diagonalOf_.end() ? own->second : diagonal_;
    if (i < order_) out += ' ';
  }
  out += lineEnd_;
  // Row start k is the number of pairs in rows 1..k.
  std::vector<std::uint64_t> inRow(order_ + 1, 0);
  for (const Pair& p : pairs_) ++inRow[p.row];
  std::uint64_t start = 0;
  for (std::uint64_t k = 0; k <= order_; ++k) {
    // With order 3 and pairs in rows 2, 3 and 3 the starts are 0 0 1 3. A replaced start changes
    // only what is written, not the running sum.
    start += inRow[k];
    const auto lie = rowStarts_.find(k);
    out += lie != rowStarts_.end() ? std::to_string(lie->second) : std::to_string(start);
    out += k < order_ ? " " : lineEnd_;
  }
  appendPairs(out);
  return out;
}

std::string MatrixText::orderAndPairs() const {
  std::string out = std::to_string(order_) + " ";
  appendPairs(out);
  return out;
}

std::vector<std::size_t> MatrixText::pairsInRowOrder() const {
  std::vector<std::size_t> order(pairs_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto byRow = [this](std::size_t a, std::size_t b) {
    return pairs_[a].row < pairs_[b].row;
  };
  // Stable, so a row's pairs keep the order they were given in; pairs already given by row skip
  // the sort.
  if (!std::is_sorted(order.begin(), order.end(), byRow))
    std::stable_sort(order.begin(), order.end(), byRow);
  return order;
}

void MatrixText::appendPairs(std::string& out) const {
  const std::vector<std::size_t> order = pairsInRowOrder();
  // A cut past the last pair changes nothing, as the smaller of the two counts holds.
  const std::uint64_t numbers =
      std::min<std::uint64_t>(cut_.value_or(UINT64_MAX), 2 * std::uint64_t{order.size()});
  for (std::uint64_t k = 0; k < numbers; ++k) {
    const Pair& p = pairs_[order[k / 2]];
    // k counts numbers as written, in row order, so the words and spaces keyed by it do not follow
    // the order of the pair() calls.
    const auto word = words_.find(k);
    if (word != words_.end())
      out += word->second;
    else
      out += k % 2 == 0 ? values_[p.value] : std::to_string(p.column);
    if (k + 1 == numbers && k % 2 == 0) break;  // a half pair
    const auto space = spaces_.find(k);
    out += space != spaces_.end() ? space->second : k % 2 == 0 ? " " : lineEnd_;
  }
  out += trailing_;
}

std::string randomMatrix(std::uint32_t n, double density, bool odd, unsigned pattern) {
  // All draws come from this one generator, so changing their number or order changes the matrix a
  // given pattern makes.
  std::mt19937 random(pattern);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const char* const values[] = {"1.5", "-2", "0", "7e300", "-0.0", "3.25", "-1e-300"};
  MatrixText matrix(n);
  for (std::uint32_t i = 1; i <= n; ++i) {
    matrix.diagonal(i, unit(random) < 0.02 ? "0" : "4.5");
    for (std::uint32_t j = 1; j < i; ++j) {
      if (unit(random) >= density) continue;
      std::uint32_t column = j;
      // About one stored pair in fifty gets a column drawn from 1..n, which may repeat another or
      // lie on or above the diagonal.
      if (odd && random() % 50 == 0) column = 1 + random() % n;
      matrix.pair(i, values[random() % 7], column);
    }
  }
  return matrix.text();
}
