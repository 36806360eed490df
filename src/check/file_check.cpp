#include "check/file_check.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include "check/pair_check.h"
#include "check/places.h"
#include "matrix/load_rules.h"
#include "matrix/matrix_sink.h"
#include "matrix/matrix_walk.h"
#include "platform/progress.h"
#include "platform/text_mode.h"

namespace {

namespace fs = std::filesystem;
using Fault = MatrixWalk::Fault;
using Section = MatrixWalk::Section;

// The check's sink with another beside it, which is handed each part of the
// file after the check has judged it, for as long as the check has found
// nothing that a run refuses.
class BesideCheck final : public MatrixSink {
 public:
  BesideCheck(MatrixSink& check, MatrixSink& beside, const Findings& findings)
      : check_(check), beside_(beside), findings_(findings) {}

  void order(std::uint32_t n) override {
    check_.order(n);
    if (clean()) beside_.order(n);
  }
  void diagonal(std::uint32_t i, const ValueRead& value) override {
    check_.diagonal(i, value);
    if (clean()) beside_.diagonal(i, value);
  }
  void rowStarts(const std::int32_t* rowStart) override {
    check_.rowStarts(rowStart);
    if (clean()) beside_.rowStarts(rowStart);
  }
  void pairs(const PairSpan& pairs) override {
    check_.pairs(pairs);
    if (clean()) beside_.pairs(pairs);
  }
  void pairsEnd(std::uint64_t at) override {
    check_.pairsEnd(at);
    if (clean()) beside_.pairsEnd(at);
  }

 private:
  bool clean() const { return findings_.errors() == 0; }

  MatrixSink& check_;
  MatrixSink& beside_;
  const Findings& findings_;
};

// One file, walked as the loader walks it. The check is the walk's sink: it
// judges each part of the file as the walk hands it over, and then says what
// stopped the walk, or how the pairs ended and what follows them.
class FileCheck final : public MatrixSink {
 public:
  FileCheck(const fs::path& path, std::string name, const WorkPlan& plan, bool picture,
            Progress* progress)
      : name_(std::move(name)),
        path_(path),
        plan_(plan),
        picture_(picture),
        progress_(progress) {}

  FileReport run(MatrixSink* beside);

  void order(std::uint32_t n) override;
  void diagonal(std::uint32_t i, const ValueRead& value) override;
  void rowStarts(const std::int32_t* rowStart) override;
  void pairs(const PairSpan& pairs) override { pairs_->take(pairs); }
  void pairsEnd(std::uint64_t at) override { pairsEnd_ = at; }

 private:
  bool open();
  void walk(MatrixSink& sink);
  void judgeRowStarts(const std::int32_t* rowStart, std::uint64_t faultRow);
  void stopped(const Fault& fault);
  void numberFault(const Fault& fault);
  void rowStartFault(const Fault& fault);
  std::string due(const Fault& fault) const;
  void pairsEnded();
  void readRest();
  void noteCtrlZ();

  void add(Kind kind, std::uint64_t at, std::string text) {
    report_.findings.add(kind, at, std::move(text));
  }

  const std::string name_;  // as given, for the progress line
  const fs::path path_;
  const WorkPlan& plan_;
  const bool picture_;
  Progress* const progress_;
  std::ifstream in_;
  MatrixWalk walk_{in_, plan_};
  FileReport report_;
  // Made once the row starts are found to fit.
  std::optional<PairCheck> pairs_;
  std::uint64_t pairsEnd_ = 0;
};

FileReport FileCheck::run(MatrixSink* beside) {
  if (open()) {
    // The line's text is made only where there is a line.
    const ProgressStage checking(
        progress_, progress_ != nullptr ? textChecking(printable(name_)) : std::string(),
        bytesAfter(path_, 0));
    walk_.numbers().watch(progress_);
    if (beside != nullptr) {
      BesideCheck both(*this, *beside, report_.findings);
      walk(both);
    } else {
      walk(*this);
    }
    noteCtrlZ();
  }
  return std::move(report_);
}

bool FileCheck::open() {
  in_.open(path_, std::ios_base::in | textFileMode());
  std::error_code error;
  const bool directory = fs::is_directory(path_, error);
  report_.rereadable = fs::is_regular_file(path_, error);
  if (in_.is_open() && !directory) return true;
  report_.findings.count(Kind::kOpen);
  report_.findings.add(Finding{Kind::kOpen, false, 0, textOpen(directory)});
  return false;
}

void FileCheck::walk(MatrixSink& sink) {
  report_.diagonalRead = walk_.order(sink, path_) && walk_.diagonal(sink);
  const bool read = report_.diagonalRead && walk_.rowStarts(sink) && walk_.pairs(sink);
  if (pairs_) {
    pairs_->finish();
    report_.zeros += pairs_->zeros();
    report_.bandwidth = pairs_->bandwidth();
    report_.profile = pairs_->profile();
  }
  if (read)
    pairsEnded();
  else
    stopped(walk_.fault());
}

void FileCheck::order(std::uint32_t n) {
  report_.n = n;
  if (picture_) report_.picture = std::make_unique<PictureGrid>(n);
}

void FileCheck::diagonal(std::uint32_t i, const ValueRead& value) {
  if (value.value == 0.0) {
    if (value.underflowed)
      add(Kind::kUnderflow, value.at, textUnderflow(dueDiagonal(i, report_.n)));
    ++report_.zeros;
    add(Kind::kZero, value.at, textZero(i, static_cast<std::int64_t>(i)));
  }
  if (value.value < 0.0) ++report_.negatives;
  if (report_.picture) report_.picture->diagonal(i, value.value);
}

void FileCheck::rowStarts(const std::int32_t* rowStart) {
  judgeRowStarts(rowStart, 0);
  pairs_.emplace(rowStart, report_.n, report_.findings, report_.picture.get());
}

// Row starts whose entry count fits, of which row `faultRow`'s does not fit
// (0: all of them fit).
void FileCheck::judgeRowStarts(const std::int32_t* rowStart, std::uint64_t faultRow) {
  const std::int64_t entries = rowStart[std::size_t{walk_.n()} + 1];
  report_.entries = entries;
  // The run refuses this only once the row starts are found to fit, and
  // the check reads the pairs all the same.
  if (!entriesFit(static_cast<std::uint32_t>(entries)))
    add(Kind::kTooLarge, walk_.places().entryCount, textEntriesTooLarge(entries));
  if (rowStart[1] != 0 && faultRow != 1)
    add(Kind::kFirstRowStart, walk_.places().firstRowStart,
        textFirstRowStart(rowStart[1]));
}

// What stopped the walk, where the loader would refuse the file.
void FileCheck::stopped(const Fault& fault) {
  const std::uint32_t n = walk_.n();
  // The order was read, unless it is what failed.
  if (fault.kind != Fault::Kind::kNumber || fault.section != Section::kOrder)
    report_.n = n;
  switch (fault.kind) {
    case Fault::Kind::kNone:
      return;
    case Fault::Kind::kNumber:
      numberFault(fault);
      return;
    case Fault::Kind::kTooLarge:
      add(Kind::kTooLarge, fault.at, textOrderTooLarge(n));
      return;
    case Fault::Kind::kShortFile:
      add(Kind::kShortFile, fault.at, textShortFile(n, bytesForOrder(n), fault.left));
      return;
    case Fault::Kind::kEntryCount:
      report_.entries = walk_.rowStart()[std::size_t{n} + 1];
      add(Kind::kEntryCount, fault.at, textEntryCount(report_.entries, n));
      return;
    case Fault::Kind::kRowStart:
      rowStartFault(fault);
      return;
  }
}

void FileCheck::numberFault(const Fault& fault) {
  const std::string due = this->due(fault);
  if (fault.unreadable) {
    add(Kind::kNumber, fault.at, textUnreadable(due));
  } else if (fault.textEnded) {
    std::string text = textNumber(due, false);
    text.replace(text.find(kFoundMark), 1, kFoundEnd);
    add(Kind::kNumber, fault.at, std::move(text));
  } else {
    add(Kind::kNumber, fault.at, textNumber(due, fault.outOfRange));
  }
}

void FileCheck::rowStartFault(const Fault& fault) {
  const std::int32_t* const rowStart = walk_.rowStart();
  const std::uint32_t n = walk_.n();
  judgeRowStarts(rowStart, fault.row);
  // Only row starts 1 and n+1 keep their places; this one is read again.
  const std::uint64_t at = integerAt(path_, fault.at, fault.row - 1, plan_.readBlock);
  const std::int64_t start = rowStart[fault.row];
  add(Kind::kRowStart, at,
      fault.rowStart == RowStartFault::kOutside
          ? textRowStartOutside(fault.row, n, start, report_.entries)
          : textRowStartDecreasing(fault.row, n, start, rowStart[fault.row - 1]));
}

// What was due where a number failed.
std::string FileCheck::due(const Fault& fault) const {
  switch (fault.section) {
    case Section::kOrder:
      return dueOrder();
    case Section::kDiagonal:
      return dueDiagonal(fault.index, walk_.n());
    case Section::kRowStarts:
      return dueRowStart(fault.index, walk_.n());
    case Section::kPairs:
      break;
  }
  const std::uint64_t k = fault.index / 2;
  return fault.index % 2 == 0 ? dueValue(k, report_.entries, fault.row)
                              : dueColumn(k, report_.entries, fault.row);
}

// The pairs section read to its end: every pair due, or the text ended first.
void FileCheck::pairsEnded() {
  const auto count = static_cast<std::uint32_t>(report_.entries);
  if (pairs_->pairsRead() < count) {
    const std::uint64_t reported = missingPairsReported(
        pairs_->pairsRead(), pairs_->valueAlone(), walk_.rowStart()[1], report_.entries);
    report_.zeros += reported;
    add(Kind::kMissingPairs, pairsEnd_,
        textMissingPairs(pairs_->pairsRead(), report_.entries, pairs_->valueAlone(),
                         reported));
    return;
  }
  readRest();
}

// Whether anything follows the last pair: the reading goes on only to the
// next token, and no further than kTrailingReach. A run reads nothing after
// the last pair, so the check takes no longer than the run however the file
// goes on, an endless stream too; a Ctrl-Z further on ends nothing that is
// read.
void FileCheck::readRest() {
  NumberScanner& numbers = walk_.numbers();
  if (numbers.tokenWithin(kTrailingReach))
    add(Kind::kTrailing, numbers.consumed(), textTrailing(report_.entries));
}

// Only where the reading has reached the end of the text at a Ctrl-Z.
void FileCheck::noteCtrlZ() {
  const NumberScanner& numbers = walk_.numbers();
  if (!numbers.textCut()) return;
  const std::uint64_t at = numbers.consumed();
  const std::optional<std::uint64_t> left = bytesAfter(path_, at + 1);
  add(Kind::kCtrlZ, at, textCtrlZ(left.has_value(), left.value_or(0)));
}

}  // namespace

FileReport checkFile(const std::string& name, const WorkPlan& plan, bool picture,
                     Progress* progress) {
  FileCheck check(fs::u8path(name), name, plan, picture, progress);
  return check.run(nullptr);
}

FileReport checkFile(const fs::path& file, const WorkPlan& plan, bool picture,
                     MatrixSink* beside, Progress* progress) {
  FileCheck check(file, file.u8string(), plan, picture, progress);
  return check.run(beside);
}
