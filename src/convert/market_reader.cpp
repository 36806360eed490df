#include "convert/market_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <utility>

#include "convert/market_data.h"
#include "convert/market_stream.h"
#include "matrix/load_rules.h"
#include "work/work_crew.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kNoRow = std::numeric_limits<std::uint32_t>::max();

// A cell: row and column.
struct Cell {
  std::uint32_t row = kNoRow;
  std::uint32_t column = 0;
  bool operator<(const Cell& other) const {
    return row != other.row ? row < other.row : column < other.column;
  }
};

// Pass 1: each row's entries below the diagonal counted, and those above it.
class CountStage final : public EntryStage {
 public:
  CountStage(std::uint32_t n, unsigned parts)
      : parts_(n, parts), counts_(std::size_t{n} + 2, 0), above_(parts, 0) {}

  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    const std::uint32_t first = parts_.first(w), last = parts_.first(w + 1);
    std::uint32_t* const counts = counts_.data();
    std::uint64_t above = 0;
    for (const EntryShare& share : shares) {
      for (const MarketEntry& e : share.entries) {
        if (e.row < first || e.row >= last) continue;
        if (e.column < e.row) {
          // Saturating: a row's count cannot pass the 4 GiB rule unnoticed.
          if (counts[e.row] != std::numeric_limits<std::uint32_t>::max()) ++counts[e.row];
        } else if (e.column > e.row) {
          ++above;
        }
      }
    }
    above_[w] += above;
  }
  bool stopped(Finding&) override { return false; }

  std::vector<std::uint32_t>& counts() { return counts_; }
  std::uint64_t above() const {
    std::uint64_t sum = 0;
    for (const std::uint64_t a : above_) sum += a;
    return sum;
  }
  std::uint64_t below() const {
    std::uint64_t sum = 0;
    for (const std::uint32_t c : counts_) sum += c;
    return sum;
  }

 private:
  RowParts parts_;
  std::vector<std::uint32_t> counts_;  // [i]: row i's entries below the diagonal
  std::vector<std::uint64_t> above_;   // by part
};

// Pass 2: each entry below the diagonal into the next place of its row, each
// on the diagonal into the diagonal, whose cells not yet given hold NaN (no
// value read is one).
class PlaceStage final : public EntryStage {
 public:
  PlaceStage(LowerArrays& m, std::vector<std::uint32_t>& next, unsigned parts)
      : m_(m), parts_(m.n, parts, m.rowStart.get()), next_(next), found_(parts) {}

  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    const std::uint32_t first = parts_.first(w), last = parts_.first(w + 1);
    Found& found = found_[w];
    std::uint32_t* const next = next_.data();
    const std::int32_t* const rowStart = m_.rowStart.get();
    for (const EntryShare& share : shares) {
      for (const MarketEntry& e : share.entries) {
        if (e.row < first || e.row >= last) continue;
        if (e.column < e.row) {
          const std::uint32_t k = next[e.row];
          // The file has changed since it was counted.
          if (k >= static_cast<std::uint32_t>(rowStart[e.row + 1])) {
            found.changed = true;
            continue;
          }
          m_.offVal[k] = e.value;
          m_.offCol[k] = static_cast<std::int32_t>(e.column);
          next[e.row] = k + 1;
        } else if (e.column == e.row) {
          double& d = m_.diag[e.row];
          if (std::isnan(d)) {
            d = e.value;
          } else if (e.row < found.diagonalTwice) {
            found.diagonalTwice = e.row;
          }
        }
      }
    }
  }
  bool stopped(Finding& fault) override {
    for (const Found& found : found_) {
      if (found.changed) {
        fault = Finding{Kind::kChanged, false, 0, textChanged()};
        return true;
      }
    }
    return false;
  }
  // The first row whose diagonal cell is given twice.
  std::uint32_t diagonalTwice() const {
    std::uint32_t row = kNoRow;
    for (const Found& found : found_) row = std::min(row, found.diagonalTwice);
    return row;
  }

 private:
  struct Found {
    bool changed = false;
    std::uint32_t diagonalTwice = kNoRow;
  };
  LowerArrays& m_;
  RowParts parts_;
  std::vector<std::uint32_t>& next_;  // [i]: row i's next free place
  std::vector<Found> found_;          // by part
};

// Writes into every page of array[first..last-1] (pages of 4 KiB or more).
template <typename T>
void touch(T* array, std::uint64_t first, std::uint64_t last) {
  constexpr std::uint64_t kPerPage = 4096 / sizeof(T);
  for (std::uint64_t k = first; k < last; k += kPerPage) array[k] = T{};
  if (last > first) array[last - 1] = T{};
}

// Pass 1 of a file whose entries below the diagonal come in row order, as
// those of a file written from compressed rows do: each goes straight to its
// place, the next in the arrays, and the row starts are where the rows
// change; the diagonal's cells go to the diagonal. The first entry out of row
// order, or past the room made, ends the pass, and the rows are counted
// instead. Here, each batch's shares are held to the order by what they hold
// and each is given its first place; then each part places the entries of
// the shares its own thread read, which are still in that thread's cache.
class InOrderStage final : public EntryStage {
 public:
  InOrderStage(LowerArrays& m, std::uint64_t room, MarketData& data)
      : m_(m), room_(room), data_(data), firsts_(data.shares()) {}

  void prepare(const std::vector<EntryShare>& shares) override {
    std::int32_t* const rowStart = m_.rowStart.get();
    for (std::size_t w = 0; w < shares.size() && !outOfOrder_; ++w) {
      const EntryShare& share = shares[w];
      firsts_[w] = placed_;
      if (share.below > 0) {
        if (!share.rowOrder || share.firstRow < row_ || share.below > room_ - placed_) {
          outOfOrder_ = true;
          break;
        }
        // The rows that begin at this share's first entry, and at none of it.
        for (std::uint32_t i = row_ + 1; i <= share.firstRow; ++i)
          rowStart[i] = static_cast<std::int32_t>(placed_);
        row_ = share.lastRow;
        placed_ += share.below;
      }
      for (const std::uint32_t k : share.onDiagonal) {
        const MarketEntry& e = share.entries[k];
        double& d = m_.diag[e.row];
        if (!std::isnan(d))
          diagonalTwice_ = std::min(diagonalTwice_, e.row);
        else
          d = e.value;
      }
      above_ += share.above;
    }
    if (outOfOrder_) return;
    // The pages of the places of these entries are had before they are
    // placed; those ahead of them while they are.
    if (placed_ > touched_) touchAhead(placed_);
    aheadFrom_ = touched_;
    aheadTo_ = touched_ = std::max(touched_, std::min(room_, placed_ + kAhead));
  }
  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    if (outOfOrder_) return;
    touchPart(w, aheadFrom_, aheadTo_);
    std::int32_t* const rowStart = m_.rowStart.get();
    for (std::size_t s = 0; s < shares.size(); ++s) {
      if (shares[s].readBy != w) continue;
      std::uint64_t k = firsts_[s];
      std::uint32_t row = 0;
      for (const MarketEntry& e : shares[s].entries) {
        if (e.column >= e.row) continue;
        // The rows that begin here, after the share's first entry.
        if (k != firsts_[s])
          for (std::uint32_t i = row + 1; i <= e.row; ++i)
            rowStart[i] = static_cast<std::int32_t>(k);
        row = e.row;
        m_.offVal[k] = e.value;
        m_.offCol[k] = static_cast<std::int32_t>(e.column);
        ++k;
      }
    }
  }
  bool stopped(Finding&) override { return outOfOrder_; }

  bool outOfOrder() const { return outOfOrder_; }
  // After the pass: the rows after the last entry, and the count.
  std::uint32_t finish() {
    for (std::uint64_t i = std::uint64_t{row_} + 1; i <= std::uint64_t{m_.n} + 1; ++i)
      m_.rowStart[i] = static_cast<std::int32_t>(placed_);
    return static_cast<std::uint32_t>(placed_);
  }
  std::uint64_t above() const { return above_; }
  std::uint32_t diagonalTwice() const { return diagonalTwice_; }

 private:
  // The system hands over an array's pages as they are first written, one
  // fault at a time, and threads that fault in one region of it wait on each
  // other; so the pages ahead of the entries placed are taken beforehand, a
  // large piece of them on each thread: part w's piece of places
  // first..last-1, none of which an entry taken with it goes to.
  void touchPart(unsigned w, std::uint64_t first, std::uint64_t last) {
    const std::uint64_t piece = (last - first) / data_.parts() + 1;
    const std::uint64_t from = std::min(last, first + piece * w);
    const std::uint64_t to = std::min(last, from + piece);
    touch(m_.offVal.get(), from, to);
    touch(m_.offCol.get(), from, to);
  }
  // The pages up to the place `last`, at once, on the crew.
  void touchAhead(std::uint64_t last) {
    const std::uint64_t first = touched_;
    touched_ = std::min(room_, std::max(last, placed_ + kAhead));
    data_.onParts([this, first](unsigned w) { touchPart(w, first, touched_); });
  }

  static constexpr std::uint64_t kAhead = 1 << 21;  // 24 MiB of the arrays
  LowerArrays& m_;
  const std::uint64_t room_;
  MarketData& data_;
  std::uint64_t touched_ = 0;  // the places whose pages are had, or being had
  std::uint64_t aheadFrom_ = 0, aheadTo_ = 0;  // those had as the batch is taken
  std::vector<std::uint64_t> firsts_;          // by share: the place of its first entry
  std::uint64_t placed_ = 0;
  std::uint32_t row_ = 0;  // the row of the last entry placed; 0 before any
  std::uint64_t above_ = 0;
  std::uint32_t diagonalTwice_ = kNoRow;
  bool outOfOrder_ = false;
};

// The first two entries that give a cell, as given (row, column).
class FindStage final : public EntryStage {
 public:
  FindStage(Cell cell, std::uint32_t n, unsigned parts) : cell_(cell), parts_(n, parts) {
    found_.reserve(2);
  }

  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    if (cell_.row < parts_.first(w) || cell_.row >= parts_.first(w + 1)) return;
    for (const EntryShare& share : shares) {
      for (std::size_t p = 0; p < share.entries.size() && found_.size() < 2; ++p) {
        const MarketEntry& e = share.entries[p];
        if (e.row == cell_.row && e.column == cell_.column)
          found_.push_back({share.first + p, e.at});
      }
    }
  }
  bool stopped(Finding&) override { return found_.size() >= 2; }

  struct Place {
    std::uint64_t entry, at;
  };
  const std::vector<Place>& found() const { return found_; }

 private:
  Cell cell_;
  RowParts parts_;
  std::vector<Place> found_;
};

// Pass 3 of a general matrix: each entry above the diagonal, A(i,j), held to
// A(j,i) below it, which it must mirror. An entry below that is mirrored is
// marked by the sign of its column until all are held.
class MirrorStage final : public EntryStage {
 public:
  MirrorStage(LowerArrays& m, std::uint64_t entries, unsigned parts)
      : m_(m), entries_(entries), parts_(m.n, parts, m.rowStart.get()), found_(parts) {}

  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    const std::uint32_t first = parts_.first(w), last = parts_.first(w + 1);
    Found& found = found_[w];
    for (const EntryShare& share : shares) {
      for (std::size_t p = 0; p < share.entries.size(); ++p) {
        const MarketEntry& e = share.entries[p];
        // Below, A(j,i): its row is this entry's column.
        const std::uint32_t j = e.column, i = e.row;
        if (i >= j || j < first || j >= last || e.at >= found.at) continue;
        std::int32_t* const begin = m_.offCol.get() + m_.rowStart[j];
        std::int32_t* const end = m_.offCol.get() + m_.rowStart[j + 1];
        std::int32_t* const c =
            std::lower_bound(begin, end, i, [](std::int32_t a, std::uint32_t b) {
              return static_cast<std::uint32_t>(a < 0 ? -a : a) < b;
            });
        const bool there = c != end && static_cast<std::uint32_t>(*c < 0 ? -*c : *c) == i;
        if (there && *c > 0 && m_.offVal[c - m_.offCol.get()] == e.value) {
          *c = -*c;
          continue;
        }
        found.at = e.at;
        found.entry = share.first + p;
        found.cell = Cell{i, j};
        found.value = e.value;
        found.twice = there && *c < 0;
        found.below = there ? m_.offVal[c - m_.offCol.get()] : 0.0;
        found.belowGiven = there;
        break;
      }
    }
  }
  bool stopped(Finding& fault) override {
    const Found* first = nullptr;
    for (const Found& found : found_)
      if (found.at != kNone && (first == nullptr || found.at < first->at)) first = &found;
    if (first == nullptr) return false;
    fault = Finding{
        first->twice ? Kind::kDuplicate : Kind::kMirror, true, first->at,
        first->twice
            ? textGivenAgain(first->cell.row, first->cell.column, first->entry, entries_)
            : textMirror(first->entry, entries_, first->cell.row, first->cell.column,
                         first->value, first->belowGiven ? &first->below : nullptr)};
    twice_ = first->twice;
    cell_ = first->cell;
    return true;
  }
  // When the fault is a cell given twice: which.
  bool twice() const { return twice_; }
  Cell cell() const { return cell_; }

 private:
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  struct Found {
    std::uint64_t at = kNone;  // the first entry that does not mirror, or none
    std::uint64_t entry = 0;
    Cell cell;
    double value = 0.0, below = 0.0;
    bool belowGiven = false, twice = false;
  };
  LowerArrays& m_;
  const std::uint64_t entries_;
  RowParts parts_;
  std::vector<Found> found_;  // by part
  bool twice_ = false;
  Cell cell_;
};

// Everything a conversion finds refuses the file, but for the note at the
// first line of a cell given twice.
void refuseFile(MarketRead& read, Finding fault) {
  if (fault.severity != Severity::kNote) fault.severity = Severity::kError;
  read.findings.report(std::move(fault));
}

class Reading {
 public:
  Reading(const fs::path& file, const MarketHeader& header, bool lower,
          const WorkPlan& plan, WorkCrew& crew, TextOut* out)
      : file_(file),
        header_(header),
        lower_(lower),
        plan_(plan),
        crew_(crew),
        out_(out),
        data_(file, header, plan, crew) {}

  void run(MarketRead& read);
  std::uint64_t entriesOnCrew() const { return data_.entriesOnCrew(); }
  unsigned passes() const { return data_.passes(); }

 private:
  bool placeInOrder(MarketRead& read, bool& inOrder);
  bool count(MarketRead& read);
  void makeArrays(std::uint64_t room);
  bool place(MarketRead& read);
  bool sortRows(MarketRead& read);
  bool mirror(MarketRead& read);
  void refuse(MarketRead& read, const Finding& fault) { refuseFile(read, fault); }
  void givenTwice(MarketRead& read, Cell cell);

  const fs::path& file_;
  const MarketHeader& header_;
  const bool lower_;
  const WorkPlan& plan_;
  WorkCrew& crew_;
  TextOut* const out_;
  MarketData data_;
  LowerArrays m_;
  std::vector<std::uint32_t> counts_;  // pass 1's counts, then pass 2's next places
  std::uint64_t above_ = 0;
  std::uint32_t diagonalTwice_ = kNoRow;
};

void Reading::run(MarketRead& read) {
  read.pattern = header_.field == MarketField::kPattern;
  bool rowOrder = true;
  if (out_ != nullptr && header_.format == MarketFormat::kCoordinate) {
    switch (streamInRowOrder(data_, header_, lower_, crew_, plan_, *out_, read)) {
      case Streamed::kWritten:
      case Streamed::kRefused:
        return;
      case Streamed::kRowsOutOfOrder:
        rowOrder = false;
        break;
      case Streamed::kNotStreamed:
        break;
    }
  }
  bool inOrder = false;
  if (rowOrder && !placeInOrder(read, inOrder)) return;
  if (!inOrder && (!count(read) || !place(read))) return;
  if (!sortRows(read)) return;
  if (header_.symmetry == MarketSymmetry::kGeneral && above_ > 0) {
    if (lower_) {
      read.leftOut = above_;
    } else if (!mirror(read)) {
      return;
    }
  }
  read.matrix = std::move(m_);
}

bool Reading::count(MarketRead& read) {
  CountStage stage(header_.n, data_.parts());
  if (!data_.pass(stage)) {
    refuse(read, data_.fault());
    return false;
  }
  above_ = stage.above();
  const std::uint64_t below = stage.below();
  if (below > std::numeric_limits<std::uint32_t>::max() ||
      !entriesFit(static_cast<std::uint32_t>(below))) {
    refuse(read, Finding{Kind::kTooLarge, true, header_.sizeAt,
                         textEntriesTooLarge(static_cast<std::int64_t>(below))});
    return false;
  }
  counts_ = std::move(stage.counts());
  return true;
}

// The arrays, with room for `room` entries below the diagonal, and the
// diagonal's cells all not given: NaN, which no value read is.
void Reading::makeArrays(std::uint64_t room) {
  const std::uint32_t n = header_.n;
  m_.n = n;
  m_.rowStart.reset(new std::int32_t[std::size_t{n} + 2]);
  m_.rowStart[0] = 0;
  m_.diag.reset(new double[std::size_t{n} + 1]);
  m_.offVal.reset(new double[static_cast<std::size_t>(room) + 1]);
  m_.offCol.reset(new std::int32_t[static_cast<std::size_t>(room) + 1]);
  m_.diag[0] = 0.0;
  std::fill(m_.diag.get() + 1, m_.diag.get() + n + 1,
            std::numeric_limits<double>::quiet_NaN());
}

// Pass 1 for entries in row order; `inOrder` is false when they are not, or
// there is no room for them all beforehand. Memory taken for the most that
// the file could hold is used only as far as it holds them.
bool Reading::placeInOrder(MarketRead& read, bool& inOrder) {
  const std::uint64_t n = header_.n;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file_, error);
  if (error) return true;
  // Each entry takes a line of four bytes at least, "1 1\n".
  const std::uint64_t room =
      std::min({header_.entries, n * (n - (n > 0)) / 2,
                (size - std::min<std::uint64_t>(size, header_.dataAt)) / 4 + 1});
  if (room > std::numeric_limits<std::uint32_t>::max() ||
      !entriesFit(static_cast<std::uint32_t>(room)))
    return true;
  try {
    makeArrays(room);
  } catch (const std::bad_alloc&) {
    m_ = LowerArrays();
    return true;
  }
  InOrderStage stage(m_, room, data_);
  if (!data_.pass(stage)) {
    m_ = LowerArrays();
    if (stage.outOfOrder()) return true;
    refuse(read, data_.fault());
    return false;
  }
  m_.nnz = stage.finish();
  m_.offVal[m_.nnz] = 0.0;
  m_.offCol[m_.nnz] = 0;
  above_ = stage.above();
  diagonalTwice_ = stage.diagonalTwice();
  inOrder = true;
  return true;
}

bool Reading::place(MarketRead& read) {
  const std::uint32_t n = header_.n;
  std::uint32_t start = 0;
  for (std::uint32_t i = 1; i <= n; ++i) start += counts_[i];
  makeArrays(start);
  start = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    m_.rowStart[i] = static_cast<std::int32_t>(start);
    start += counts_[i];
    counts_[i] = static_cast<std::uint32_t>(m_.rowStart[i]);
  }
  m_.rowStart[std::size_t{n} + 1] = static_cast<std::int32_t>(start);
  m_.nnz = start;
  m_.offVal[start] = 0.0;
  m_.offCol[start] = 0;

  PlaceStage stage(m_, counts_, data_.parts());
  if (!data_.pass(stage)) {
    refuse(read, data_.fault());
    return false;
  }
  for (std::uint32_t i = 1; i <= n; ++i) {
    if (counts_[i] != static_cast<std::uint32_t>(m_.rowStart[i + 1])) {
      refuse(read, Finding{Kind::kChanged, false, 0, textChanged()});
      return false;
    }
  }
  diagonalTwice_ = stage.diagonalTwice();
  counts_ = std::vector<std::uint32_t>();
  return true;
}

// Each row's columns ascending, the first cell given twice in row order, the
// stored zeros and the diagonal cells not given; on the crew, a part of the
// rows a thread.
bool Reading::sortRows(MarketRead& read) {
  const RowParts parts(m_.n, data_.parts(), m_.rowStart.get());
  struct Part {
    Cell twice;
    std::uint64_t zeros = 0, notGiven = 0;
    std::vector<std::pair<std::int32_t, double>> row;  // room for its longest row
  };
  std::vector<Part> found(data_.parts());
  for (unsigned w = 0; w < data_.parts(); ++w) {
    std::size_t longest = 0;
    for (std::uint32_t i = parts.first(w); i < parts.first(w + 1); ++i)
      longest = std::max(longest,
                         static_cast<std::size_t>(m_.rowStart[i + 1] - m_.rowStart[i]));
    found[w].row.resize(longest);
  }
  const WorkCrew::Job sorting = [&](unsigned w) {
    Part& part = found[w];
    for (std::uint32_t i = parts.first(w); i < parts.first(w + 1); ++i) {
      std::int32_t* const columns = m_.offCol.get() + m_.rowStart[i];
      double* const values = m_.offVal.get() + m_.rowStart[i];
      const std::size_t count =
          static_cast<std::size_t>(m_.rowStart[i + 1] - m_.rowStart[i]);
      if (!std::is_sorted(columns, columns + count)) {
        const auto row = part.row.begin();
        for (std::size_t k = 0; k < count; ++k) row[k] = {columns[k], values[k]};
        std::sort(row, row + static_cast<std::ptrdiff_t>(count),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < count; ++k) {
          columns[k] = row[k].first;
          values[k] = row[k].second;
        }
      }
      for (std::size_t k = 0; k < count; ++k) {
        part.zeros += values[k] == 0.0;
        if (k > 0 && columns[k] == columns[k - 1] && part.twice.row == kNoRow)
          part.twice = Cell{i, static_cast<std::uint32_t>(columns[k])};
      }
      double& d = m_.diag[i];
      if (std::isnan(d)) {
        d = 0.0;
        ++part.notGiven;
      }
      part.zeros += d == 0.0;
    }
  };
  data_.onParts(sorting);
  Cell twice;
  if (diagonalTwice_ != kNoRow) twice = Cell{diagonalTwice_, diagonalTwice_};
  for (const Part& part : found) {
    read.zeros += part.zeros;
    read.diagonalNotGiven += part.notGiven;
    if (part.twice.row != kNoRow && part.twice < twice) twice = part.twice;
  }
  if (twice.row == kNoRow) return true;
  givenTwice(read, twice);
  return false;
}

// A cell given twice: the error at its second entry, a note at its first.
void Reading::givenTwice(MarketRead& read, Cell cell) {
  FindStage stage(cell, header_.n, data_.parts());
  data_.pass(stage);
  const auto& found = stage.found();
  if (found.size() < 2) {
    refuse(read, Finding{Kind::kChanged, false, 0, textChanged()});
    return;
  }
  const std::uint64_t entries = header_.entries;
  refuse(read, Finding{Kind::kDuplicate, true, found[1].at,
                       textGivenAgain(cell.row, cell.column, found[1].entry, entries)});
  Finding first{Kind::kDuplicate, true, found[0].at,
                textGivenFirst(cell.row, cell.column, found[0].entry, entries)};
  first.severity = Severity::kNote;
  refuse(read, first);
}

bool Reading::mirror(MarketRead& read) {
  MirrorStage stage(m_, header_.entries, data_.parts());
  if (!data_.pass(stage)) {
    if (stage.twice()) {
      givenTwice(read, stage.cell());
    } else {
      refuse(read, data_.fault());
    }
    return false;
  }
  std::int32_t* const columns = m_.offCol.get();
  for (std::uint32_t k = 0; k < m_.nnz; ++k)
    columns[k] = columns[k] < 0 ? -columns[k] : columns[k];
  return true;
}

}  // namespace

MarketRead readMarket(const fs::path& file, bool lower, const WorkPlan& plan,
                      WorkCrew& crew, TextOut* out) {
  MarketRead read;
  std::ifstream in(file, std::ios_base::in | std::ios_base::binary);
  HeaderRead head = readMarketHeader(in);
  if (!head.header) {
    refuseFile(read, head.fault);
    return read;
  }
  Reading reading(file, *head.header, lower, plan, crew, out);
  reading.run(read);
  read.entriesOnCrew = reading.entriesOnCrew();
  read.passes = reading.passes();
  return read;
}
