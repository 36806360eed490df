#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The text of a matrix file, as a test describes it: the order, the diagonal,
// the row starts and the pairs, each section ending in a line end, the
// numbers of a section apart by a space and every pair on a line of its own.
// Values are written as given; the row starts are counted from the pairs
// given for each row. The faults make a file that lies about its entries,
// ends early or holds a word where a number belongs.
//
// The pairs section is a run of numbers: pair p's value is number 2p, its
// column number 2p + 1, counted over the rows in row order.
class MatrixText {
 public:
  explicit MatrixText(std::uint64_t order);

  // The diagonal's values: every row's but those given their own, then one
  // row's (1..order). At first every value is 1.
  MatrixText& diagonal(const std::string& value);
  MatrixText& diagonal(std::uint64_t row, const std::string& value);
  // A pair of row `row` (1..order) with any column: 0, or on or above the
  // diagonal, too. A row's pairs are written in the order given.
  MatrixText& pair(std::uint64_t row, const std::string& value, std::int64_t column);
  // The cell A(row, column): the diagonal's value, or a pair of the row.
  MatrixText& entry(std::uint64_t row, std::uint64_t column, const std::string& value);

  // How the text is spaced: the line end of every section and pair, and the
  // whitespace after one number of the pairs ("" for none).
  MatrixText& lineEnd(const std::string& end);
  MatrixText& spaceAfter(std::uint64_t number, const std::string& space);

  // Faults. Row start k (0..order; the last is the entry count) written as
  // `value`, whatever the pairs say.
  MatrixText& rowStart(std::uint64_t k, std::int64_t value);
  MatrixText& entryCount(std::int64_t value);
  // A number of the pairs written as `text` instead.
  MatrixText& word(std::uint64_t number, const std::string& text);
  // The file ends after its first `pairs` pairs, or after those and the
  // value of the next: a half pair, with nothing after it.
  MatrixText& cutAfterPairs(std::uint64_t pairs);
  MatrixText& cutInHalfPair(std::uint64_t pairs);
  // Text after the last of the pairs that is written.
  MatrixText& trailing(const std::string& text);

  std::uint64_t pairs() const { return pairs_.size(); }
  std::string text() const;
  // The order, a space and the pairs section: what the pair reader is handed
  // once the order is read.
  std::string orderAndPairs() const;

 private:
  struct Pair {
    std::uint64_t row;
    std::uint32_t value;  // in values_
    std::int64_t column;
  };
  void appendPairs(std::string& out) const;
  std::vector<std::size_t> pairsInRowOrder() const;

  std::uint64_t order_;
  std::string diagonal_ = "1";
  std::map<std::uint64_t, std::string> diagonalOf_;
  std::vector<Pair> pairs_;
  std::vector<std::string> values_;  // each value once: big matrices repeat a few
  std::unordered_map<std::string, std::uint32_t> valueIndex_;
  std::string lineEnd_ = "\n";
  std::map<std::uint64_t, std::string> spaces_, words_;
  std::map<std::uint64_t, std::int64_t> rowStarts_;
  std::optional<std::uint64_t> cut_;  // numbers of the pairs written, when cut
  std::string trailing_;
};

// A matrix with every cell below the diagonal stored with probability
// `density`, values drawn from a list with zeros and -0.0, diagonal zeros now
// and then; when `odd`, also columns out of order, repeated, on or above the
// diagonal.
std::string randomMatrix(std::uint32_t n, double density, bool odd, unsigned pattern);
