#include "convert/market_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "check/check_texts.h"
#include "convert/matrix_file_writer.h"
#include "matrix/load_rules.h"

namespace {

// Reading 1: the rows' starts and the diagonal, the entries below it held to
// row order and each row's columns to ascending order. Each batch's shares are
// held to the order by what they hold and given their first places here;
// the rows that begin inside a share are found by the thread that read it.
class RowsStage final : public EntryStage {
 public:
  RowsStage(std::uint32_t n, bool mirrored, MarketData& data)
      : n_(n),
        mirrored_(mirrored),
        rowStart(new std::int32_t[std::size_t{n} + 2]),
        diag(new double[std::size_t{n} + 1]),
        firsts_(data.shares()) {
    rowStart[0] = 0;
    diag[0] = 0.0;
    std::fill(diag.get() + 1, diag.get() + n + 1,
              std::numeric_limits<double>::quiet_NaN());
  }

  void prepare(const std::vector<EntryShare>& shares) override {
    for (std::size_t s = 0; s < shares.size() && outcome_ == Streamed::kWritten; ++s) {
      const EntryShare& share = shares[s];
      firsts_[s] = placed_;
      if (share.below > 0) {
        if (!share.rowOrder || share.firstRow < row_) {
          outcome_ = Streamed::kRowsOutOfOrder;
          return;
        }
        if (!share.cellOrder ||
            (share.firstRow == row_ && share.firstColumn <= column_) ||
            share.below > kMostEntries - placed_) {
          outcome_ = Streamed::kNotStreamed;
          return;
        }
        // The rows that begin at this share's first entry, and at none of it.
        for (std::uint32_t i = row_ + 1; i <= share.firstRow; ++i)
          rowStart[i] = static_cast<std::int32_t>(placed_);
        row_ = share.lastRow;
        column_ = share.lastColumn;
        placed_ += share.below;
      }
      for (const std::uint32_t k : share.onDiagonal) {
        const MarketEntry& e = share.entries[k];
        double& d = diag[e.row];
        if (!std::isnan(d)) {
          outcome_ = Streamed::kNotStreamed;
          return;
        }
        d = e.value;
      }
      if (share.above > 0 && mirrored_) {
        outcome_ = Streamed::kNotStreamed;
        return;
      }
      above_ += share.above;
    }
  }
  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    if (outcome_ != Streamed::kWritten) return;
    for (std::size_t s = 0; s < shares.size(); ++s) {
      const EntryShare& share = shares[s];
      if (share.readBy != w || share.below == 0) continue;
      std::uint32_t row = share.firstRow;
      for (std::size_t c = 1; c < share.rowChanges.size(); ++c) {
        const RowChange& change = share.rowChanges[c];
        for (std::uint32_t i = row + 1; i <= change.row; ++i)
          rowStart[i] = static_cast<std::int32_t>(firsts_[s] + change.before);
        row = change.row;
      }
    }
  }
  bool stopped(Finding&) override { return outcome_ != Streamed::kWritten; }

  Streamed outcome() const { return outcome_; }
  // After the reading: the rows after the last entry; the entries.
  std::uint32_t finish() {
    for (std::uint64_t i = std::uint64_t{row_} + 1; i <= std::uint64_t{n_} + 1; ++i)
      rowStart[i] = static_cast<std::int32_t>(placed_);
    return static_cast<std::uint32_t>(placed_);
  }
  std::uint64_t above() const { return above_; }

 private:
  // Row starts are 32-bit, as the loader's.
  static constexpr std::uint64_t kMostEntries = std::numeric_limits<std::int32_t>::max();
  const std::uint32_t n_;
  const bool mirrored_;  // entries above the diagonal are to mirror those below

 public:
  std::unique_ptr<std::int32_t[]> rowStart;  // [1..n+1], as LowerArrays has it
  std::unique_ptr<double[]> diag;            // [1..n]; NaN where not given

 private:
  std::vector<std::uint64_t> firsts_;  // by share: the place of its first entry
  std::uint64_t placed_ = 0;
  std::uint32_t row_ = 0, column_ = 0;  // the last entry's cell; row 0 before any
  std::uint64_t above_ = 0;
  Streamed outcome_ = Streamed::kWritten;  // why the look stopped; kWritten: it goes on
};

// Reading 2: each share's entries below the diagonal written as pairs by the
// thread that read it, as it reads them (MarketData::Look::kPairs), and each
// batch's text handed to OUT as soon as the batch is read, where it is
// written while the next is read; the shares' texts of two batches take
// turns. What the first reading found is held to again: a file changed in
// between is refused.
class PairsStage final : public EntryStage {
 public:
  PairsStage(std::uint32_t n, const RowsStage& rows, MarketData& data, TextOut& out)
      : n_(n),
        rows_(rows),
        out_(out),
        firsts_(data.shares()),
        before_(data.shares()),
        changed_(data.parts()) {}
  // The texts are written from where they are: not one goes while it is.
  ~PairsStage() { out_.waitPieces(); }
  PairsStage(const PairsStage&) = delete;
  PairsStage& operator=(const PairsStage&) = delete;

  void prepare(const std::vector<EntryShare>& shares) override {
    const std::uint64_t nnz = static_cast<std::uint64_t>(rows_.rowStart[n_ + 1]);
    std::vector<TextPiece> pieces;
    for (std::size_t s = 0; s < shares.size(); ++s) {
      const EntryShare& share = shares[s];
      firsts_[s] = placed_;
      before_[s] = row_;
      placed_ += share.below;
      zeros_ += share.zeros;
      if (share.below > 0) {
        if (!share.cellOrder || share.firstRow < row_ ||
            (share.firstRow == row_ && share.firstColumn <= column_) || placed_ > nnz)
          changed_[0] = 1;
        row_ = share.lastRow;
        column_ = share.lastColumn;
      }
      for (const std::uint32_t k : share.onDiagonal) {
        const MarketEntry& e = share.entries[k];
        // NaN, which no value read is, only where the first reading found none.
        if (std::memcmp(&rows_.diag[e.row], &e.value, sizeof e.value) != 0)
          changed_[0] = 1;
      }
      if (share.pairs.size > 0)
        pieces.push_back({share.pairs.data.get(), share.pairs.size});
    }
    // The batch before goes on being written from its shares' texts until
    // this one is handed over, or until it is done: the next batch is read
    // into them.
    if (pieces.empty() || changed()) {
      if (!out_.waitPieces()) throw WriteFailed();
      return;
    }
    out_.writePieces(pieces);
    ++batchesWritten_;
  }
  // Every row begins where the first reading found it, and ends where the
  // next begins: so each holds as many entries as it found.
  void take(const std::vector<EntryShare>& shares, unsigned w, unsigned) override {
    const std::int32_t* const rowStart = rows_.rowStart.get();
    const auto startOf = [rowStart](std::uint32_t row) {
      return static_cast<std::uint64_t>(rowStart[row]);
    };
    bool changed = false;
    for (std::size_t s = 0; s < shares.size(); ++s) {
      const EntryShare& share = shares[s];
      if (share.readBy != w || share.below == 0) continue;
      std::uint32_t before = before_[s];
      for (std::size_t c = 0; c < share.rowChanges.size(); ++c) {
        const RowChange& change = share.rowChanges[c];
        const std::uint64_t k = firsts_[s] + change.before;
        if (c == 0 && change.row == before) {
          changed = changed || k < startOf(change.row) || k >= startOf(change.row + 1);
        } else {
          changed = changed || k != startOf(change.row) || k != startOf(before + 1);
        }
        before = change.row;
      }
      changed = changed || firsts_[s] + share.below > startOf(share.lastRow + 1);
    }
    if (changed) changed_[w] = 1;
  }
  bool stopped(Finding& fault) override {
    if (!changed()) return false;
    fault = Finding{Kind::kChanged, false, 0, textChanged()};
    return true;
  }

  // After the reading: whether it found what the first found.
  bool same(std::uint32_t nnz) const { return !changed() && placed_ == nnz; }
  std::uint64_t zeros() const { return zeros_; }
  std::uint64_t batchesWritten() const { return batchesWritten_; }

 private:
  bool changed() const {
    return std::find(changed_.begin(), changed_.end(), 1) != changed_.end();
  }

  const std::uint32_t n_;
  const RowsStage& rows_;
  TextOut& out_;
  std::vector<std::uint64_t> firsts_;  // by share: its first place
  std::vector<std::uint32_t> before_;  // by share: the row of the entry before it
  std::uint64_t placed_ = 0;
  std::uint32_t row_ = 0, column_ = 0;  // the last entry's cell; row 0 before any
  std::uint64_t zeros_ = 0;
  std::vector<unsigned char> changed_;  // by part: found changed
  std::uint64_t batchesWritten_ = 0;
};

}  // namespace

Streamed streamInRowOrder(MarketData& data, const MarketHeader& header, bool lower,
                          WorkCrew& crew, const WorkPlan& plan, TextOut& out,
                          MarketRead& read) {
  const bool mirrored = header.symmetry == MarketSymmetry::kGeneral && !lower;
  RowsStage rows(header.n, mirrored, data);
  if (!data.pass(rows, MarketData::Look::kRows)) {
    return rows.outcome() == Streamed::kRowsOutOfOrder ? Streamed::kRowsOutOfOrder
                                                       : Streamed::kNotStreamed;
  }
  const std::uint32_t nnz = rows.finish();
  if (!entriesFit(nnz)) return Streamed::kNotStreamed;
  std::uint64_t zeros = 0, notGiven = 0;
  for (std::uint32_t i = 1; i <= header.n; ++i) {
    double& d = rows.diag[i];
    if (std::isnan(d)) {
      d = 0.0;
      ++notGiven;
    }
    zeros += d == 0.0;
  }
  read.roundsOnCrew =
      writeMatrixHead(header.n, rows.diag.get(), rows.rowStart.get(), crew, plan, out);
  PairsStage pairs(header.n, rows, data, out);
  const bool done = data.pass(pairs, MarketData::Look::kPairs);
  if (!out.waitPieces()) throw WriteFailed();
  if (!done || !pairs.same(nnz)) {
    Finding fault =
        done ? Finding{Kind::kChanged, false, 0, textChanged()} : data.fault();
    fault.severity = Severity::kError;
    read.findings.report(std::move(fault));
    return Streamed::kRefused;
  }
  read.written = true;
  read.n = header.n;
  read.nnz = nnz;
  read.zeros = zeros + pairs.zeros();
  read.diagonalNotGiven = notGiven;
  read.leftOut = lower ? rows.above() : 0;
  read.roundsOnCrew += crew.size() > 0 ? pairs.batchesWritten() : 0;
  return Streamed::kWritten;
}
