#include "check/mistakes.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "check/check_texts.h"
#include "check/file_check.h"
#include "matrix/load_rules.h"
#include "matrix/matrix_sink.h"
#include "matrix/matrix_walk.h"
#include "platform/progress.h"
#include "platform/text_mode.h"

namespace {

namespace fs = std::filesystem;
using Layout = MatrixWalk::Layout;

// Thrown by a trial at the first thing the changed file would be refused or
// warned for: the reading stops there.
struct NotClean {};

// What a help does to each entry of the file as read.
enum class Change : std::uint8_t {
  kNone,           // nothing: the layout alone is the change
  kColumnPlusOne,  // add 1 to its column
  kTranspose,      // A(i,j) becomes A(j,i)
  kDropAbove,      // left out above the diagonal, if it mirrors one below
  kDropDiagonal,   // left out on the diagonal, if it is the diagonal's value
};

struct Mistake {
  Kind kind;
  Layout layout;
  Change change;
};

Layout shifted(std::int32_t shift) {
  Layout layout;
  layout.rowStartShift = shift;
  return layout;
}

Layout everyCell() {
  Layout layout;
  layout.everyCell = true;
  return layout;
}

Layout withoutDiagonal() {
  Layout layout;
  layout.diagonalSection = false;
  return layout;
}

Layout withoutEntryCount() {
  Layout layout;
  layout.entryCount = false;
  return layout;
}

Layout numberAfterOrder() {
  Layout layout;
  layout.numberAfterOrder = true;
  return layout;
}

const Mistake kMistakes[] = {
    {Kind::kColumnsFromZero, Layout{}, Change::kColumnPlusOne},
    {Kind::kRowStartsFromOne, shifted(-1), Change::kNone},
    {Kind::kUpperTriangle, Layout{}, Change::kTranspose},
    {Kind::kBothTriangles, everyCell(), Change::kDropAbove},
    {Kind::kDiagonalAmongEntries, everyCell(), Change::kDropDiagonal},
    {Kind::kNoDiagonalSection, withoutDiagonal(), Change::kNone},
    {Kind::kNoEntryCount, withoutEntryCount(), Change::kNone},
    {Kind::kCountAfterOrder, numberAfterOrder(), Change::kNone},
};

// Whether the findings point to the mistake: the readings that cannot mend
// what was found are not made.
bool pointsTo(Kind mistake, const Findings& findings) {
  switch (mistake) {
    case Kind::kColumnsFromZero:
      return findings.countOf(Kind::kColumnZero) > 0;
    case Kind::kRowStartsFromOne:
      return findings.countOf(Kind::kFirstRowStart) > 0 ||
             findings.countOf(Kind::kEntryCount) > 0 ||
             findings.countOf(Kind::kRowStart) > 0;
    case Kind::kUpperTriangle:
      return findings.countOf(Kind::kUpper) > 0;
    case Kind::kBothTriangles:
    case Kind::kDiagonalAmongEntries:
      // More entries than the lower triangle holds stop the run's reading.
      return findings.countOf(Kind::kUpper) > 0 ||
             findings.countOf(Kind::kEntryCount) > 0;
    default:
      return true;
  }
}

// A cell with its value, mixed into 64 bits (splitmix64's finaliser): the
// sum over the cells left out above the diagonal, each as its mirror, is the
// sum over those kept below exactly when they mirror each other, but for a
// chance of 2^-64.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// A value's bits, -0.0 those of 0.0, the same value.
std::uint64_t bitsOf(double value) {
  if (value == 0.0) value = 0.0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::uint64_t cellHash(std::uint64_t row, std::uint64_t column, double value) {
  return mix(mix((row << 32) ^ column) ^ bitsOf(value));
}

// A diagonal value in 32 bits, the memory of a row start: a pair on the
// diagonal of another value has the same one by a chance of 2^-32.
std::uint32_t fingerprint(double value) {
  return static_cast<std::uint32_t>(mix(bitsOf(value)) >> 32);
}

// A reading of the file as a mistake has it: the walk's sink, which judges
// the changed file's entries as they come (each below the diagonal, after
// the one before it in its row: no column-zero, upper, unsorted, duplicate
// or column-range) and throws NotClean at the first that is not. What the
// walk refuses, the changed file is refused for too.
class Trial final : public MatrixSink {
 public:
  Trial(const Mistake& mistake, MatrixWalk& walk) : mistake_(mistake), walk_(walk) {}

  void order(std::uint32_t n) override;
  void diagonal(std::uint32_t i, const ValueRead& value) override {
    if (!diagonal_.empty()) diagonal_[i] = fingerprint(value.value);
  }
  void rowStarts(const std::int32_t* rowStart) override;
  void pairs(const PairSpan& pairs) override;
  void pairsEnd(std::uint64_t at) override { end_ = at; }

  // After the walk read the file to the end of its pairs: where the help
  // goes, or nothing when the changed file would still not be clean.
  std::optional<std::uint64_t> finish();
  std::uint64_t read() const { return read_; }
  std::uint32_t n() const { return n_; }

 private:
  void nextRow() {
    ++row_;
    rowEnd_ = rowStart_[row_ + 1];
    before_ = 0;
  }
  // An entry of the changed file, in the row at hand.
  void kept(std::int64_t column) {
    if (column <= before_ || column >= static_cast<std::int64_t>(row_)) throw NotClean{};
    before_ = column;
  }
  void take(std::int32_t c, double v, const PairSpan& pairs, std::uint32_t p);
  void shows(std::uint64_t at) {
    if (!shown_) shown_ = at;
  }
  // At pair p's column: its place is found only for the first (it takes a
  // reading of the batch's text).
  void showsColumn(const PairSpan& pairs, std::uint32_t p) {
    if (!shown_) shown_ = pairs.places->at(2 * std::uint64_t{p} + 1);
  }

  const Mistake mistake_;
  MatrixWalk& walk_;
  std::uint32_t n_ = 0;
  const std::int32_t* rowStart_ = nullptr;
  std::uint64_t row_ = 0;
  std::int64_t rowEnd_ = 0;
  std::int64_t before_ = 0;
  std::uint64_t read_ = 0;
  std::uint64_t end_ = 0;
  std::optional<std::uint64_t> shown_;   // the first place that shows the mistake
  std::vector<double> diagonal_;         // kDropDiagonal
  std::vector<std::uint32_t> lastRow_;   // kTranspose: the last row of each column
  std::uint64_t above_ = 0, below_ = 0;  // kDropAbove: the counts and hash sums
  std::uint64_t aboveSum_ = 0, belowSum_ = 0;
};

void Trial::order(std::uint32_t n) {
  n_ = n;
  if (mistake_.change == Change::kDropDiagonal) diagonal_.assign(std::size_t{n} + 1, 0);
  if (mistake_.change == Change::kTranspose) lastRow_.assign(std::size_t{n} + 1, 0);
}

void Trial::rowStarts(const std::int32_t* rowStart) {
  rowStart_ = rowStart;
  // Entries before the first row start belong to no row.
  if (rowStart[1] != 0) throw NotClean{};
  const std::int32_t entries = rowStart[std::size_t{n_} + 1];
  if (mistake_.layout.entryCount && !entriesFit(static_cast<std::uint32_t>(entries)))
    throw NotClean{};
  rowEnd_ = rowStart[1];
  if (mistake_.kind == Kind::kRowStartsFromOne) shows(walk_.places().firstRowStart);
  if (mistake_.kind == Kind::kNoDiagonalSection) shows(walk_.places().firstRowStart);
  if (mistake_.kind == Kind::kCountAfterOrder) shows(walk_.places().afterOrder);
}

void Trial::pairs(const PairSpan& pairs) {
  // A value without its column: the text ends in a pair.
  if (!pairs.lastHasColumn) throw NotClean{};
  if (mistake_.kind == Kind::kNoEntryCount && pairs.first == 0 && pairs.count > 0)
    shows(pairs.places->at(0));
  for (std::uint32_t p = 0; p < pairs.count; ++p) {
    while (static_cast<std::int64_t>(pairs.first) + p >= rowEnd_) nextRow();
    if (mistake_.change == Change::kNone) {
      kept(pairs.columns[p]);
    } else {
      take(pairs.columns[p], pairs.values[p], pairs, p);
    }
  }
  read_ = std::uint64_t{pairs.first} + pairs.count;
}

// Entry A(row_, c) = v of the file as read, pair p of `pairs`.
void Trial::take(std::int32_t c, double v, const PairSpan& pairs, std::uint32_t p) {
  const std::int64_t i = static_cast<std::int64_t>(row_);
  switch (mistake_.change) {
    case Change::kNone:
      kept(c);
      return;
    case Change::kColumnPlusOne:
      if (c == 0) showsColumn(pairs, p);
      kept(std::int64_t{c} + 1);
      return;
    case Change::kTranspose: {
      // A(j,i) goes to row j, whose entries come in the order of their
      // columns i as the rows are read: only a cell given twice can spoil it.
      showsColumn(pairs, p);
      if (c <= i || static_cast<std::uint64_t>(c) > n_) throw NotClean{};
      std::uint32_t& last = lastRow_[static_cast<std::size_t>(c)];
      if (last == row_) throw NotClean{};
      last = static_cast<std::uint32_t>(row_);
      return;
    }
    case Change::kDropAbove:
      if (c > i) {
        showsColumn(pairs, p);
        ++above_;
        aboveSum_ += cellHash(static_cast<std::uint32_t>(c), row_, v);
        return;
      }
      kept(c);
      ++below_;
      belowSum_ += cellHash(row_, static_cast<std::uint32_t>(c), v);
      return;
    case Change::kDropDiagonal:
      if (c == i) {
        showsColumn(pairs, p);
        if (fingerprint(v) != diagonal_[row_]) throw NotClean{};
        return;
      }
      kept(c);
      return;
  }
}

std::optional<std::uint64_t> Trial::finish() {
  const std::int64_t due = rowStart_[std::size_t{n_} + 1];
  if (mistake_.layout.entryCount) {
    if (static_cast<std::int64_t>(read_) < due) return std::nullopt;  // missing pairs
  } else {
    // The entry count is what the text holds; every row start must fit it.
    if (n_ > 0 && rowStart_[n_] > static_cast<std::int64_t>(read_)) return std::nullopt;
    if (mistake_.kind == Kind::kNoEntryCount) shows(end_);
  }
  if (walk_.numbers().tokenWithin(kTrailingReach)) return std::nullopt;
  if (mistake_.change == Change::kDropAbove &&
      (above_ != below_ || aboveSum_ != belowSum_))
    return std::nullopt;
  return shown_;
}

// The place of the help when the file, changed as `mistake` says, is clean.
std::optional<std::uint64_t> tryMistake(const fs::path& file, const Mistake& mistake,
                                        const WorkPlan& plan, Progress* progress,
                                        const std::string& what, std::uint32_t& n,
                                        std::uint64_t& entries) {
  std::ifstream in(file, std::ios_base::in | textFileMode());
  if (!in.is_open()) return std::nullopt;
  const ProgressStage reading(progress, what, bytesAfter(file, 0));
  MatrixWalk walk(in, plan, mistake.layout);
  walk.numbers().watch(progress);
  Trial trial(mistake, walk);
  try {
    if (!walk.order(trial, file) || !walk.diagonal(trial) || !walk.rowStarts(trial) ||
        !walk.pairs(trial))
      return std::nullopt;
    const std::optional<std::uint64_t> at = trial.finish();
    n = trial.n();
    entries = trial.read();
    return at;
  } catch (const NotClean&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // The help is not worth a check that runs out of memory.
    return std::nullopt;
  }
}

std::string helpText(Kind kind, std::uint32_t n, std::uint64_t entries) {
  switch (kind) {
    case Kind::kColumnsFromZero:
      return textColumnsFromZero();
    case Kind::kRowStartsFromOne:
      return textRowStartsFromOne();
    case Kind::kUpperTriangle:
      return textUpperTriangle();
    case Kind::kBothTriangles:
      return textBothTriangles();
    case Kind::kDiagonalAmongEntries:
      return textDiagonalAmongEntries();
    case Kind::kNoDiagonalSection:
      return textNoDiagonalSection(n);
    case Kind::kNoEntryCount:
      return textNoEntryCount(n, entries);
    default:
      return textCountAfterOrder();
  }
}

}  // namespace

bool showsStructure(const Findings& findings) {
  if (findings.countOf(Kind::kOpen) > 0) return false;
  // Found, whether --ignore leaves them out of what is shown or not.
  if (findings.anyError()) return true;
  for (const Kind kind :
       {Kind::kMissingPairs, Kind::kColumnZero, Kind::kUpper, Kind::kUnsorted,
        Kind::kDuplicate, Kind::kFirstRowStart, Kind::kTrailing})
    if (findings.countOf(kind) > 0) return true;
  return false;
}

Findings findHelps(const fs::path& file, const FileReport& report, const WorkPlan& plan,
                   Progress* progress, const std::string& what) {
  Findings helps;
  const Findings& findings = report.findings;
  if (!showsStructure(findings) || !report.diagonalRead) return helps;
  for (const Mistake& mistake : kMistakes) {
    if (!pointsTo(mistake.kind, findings)) continue;
    std::uint32_t n = 0;
    std::uint64_t entries = 0;
    const std::optional<std::uint64_t> at =
        tryMistake(file, mistake, plan, progress, what, n, entries);
    if (at)
      helps.report(Finding{mistake.kind, true, *at, helpText(mistake.kind, n, entries)});
  }
  return helps;
}
