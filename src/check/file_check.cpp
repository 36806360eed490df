#include "check/file_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "check/pair_check.h"
#include "check/places.h"
#include "matrix/load_rules.h"
#include "matrix/matrix_sink.h"
#include "matrix/number_scanner.h"
#include "matrix/pair_reader.h"
#include "platform/progress.h"
#include "platform/text_mode.h"

namespace {

namespace fs = std::filesystem;

// The bytes after the last pair in which the check looks for text.
constexpr std::uint64_t kTrailingReach = std::uint64_t{1} << 20;

// The check's own sink for the pairs, and a second one beside it that sees
// every span the check has judged, until the check finds an error.
class PairTee final : public PairSink {
 public:
  PairTee(PairCheck& check, MatrixSink* also, const Findings& findings)
      : check_(check), also_(also), findings_(findings) {}
  Room room(std::uint32_t first, std::uint32_t count) override {
    return check_.room(first, count);
  }
  void take(const PairSpan& pairs) override {
    check_.take(pairs);
    if (findings_.errors() == 0) also_->pairs(pairs);
  }

 private:
  PairCheck& check_;
  MatrixSink* also_;
  const Findings& findings_;
};

// One file, section by section as the loader reads it. Each step returns
// false where the loader would refuse the file and the check stops.
class FileCheck {
 public:
  FileCheck(const fs::path& path, std::string name, const WorkPlan& plan, bool picture,
            MatrixSink* also, Progress* progress)
      : name_(std::move(name)),
        path_(path),
        plan_(plan),
        picture_(picture),
        also_(also),
        progress_(progress) {}

  FileReport run();

 private:
  bool open();
  bool readOrder();
  bool readDiagonal();
  bool readRowStarts();
  bool rowStartsFit();
  void readPairs();
  void readRest();
  void noteCtrlZ();

  // The second sink, while the file holds nothing that a run refuses.
  MatrixSink* also() const { return report_.findings.errors() == 0 ? also_ : nullptr; }
  void failedNumber(const std::string& due);
  void textEnded(const std::string& due);
  void add(Kind kind, std::uint64_t at, std::string text) {
    report_.findings.add(kind, at, std::move(text));
  }

  const std::string name_;  // as given, for the progress line
  const fs::path path_;
  const WorkPlan& plan_;
  const bool picture_;
  MatrixSink* const also_;
  Progress* const progress_;
  std::ifstream in_;
  NumberScanner numbers_{in_, plan_.readBlock};
  FileReport report_;
  std::uint32_t n_ = 0;
  // n+2, as the loader's; as there, each is written only as it is read, so
  // that the memory taken grows with what the file holds.
  std::unique_ptr<std::int32_t[]> rowStart_;
  std::uint64_t orderAt_ = 0, firstStartAt_ = 0, lastStartAt_ = 0;
};

FileReport FileCheck::run() {
  if (open()) {
    // The line's text is made only where there is a line.
    const ProgressStage checking(
        progress_, progress_ != nullptr ? textChecking(printable(name_)) : std::string(),
        bytesAfter(path_, 0));
    numbers_.watch(progress_);
    if (readOrder() && readDiagonal() && readRowStarts() && rowStartsFit()) readPairs();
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

// Where a number was due and the extraction failed.
void FileCheck::failedNumber(const std::string& due) {
  const std::uint64_t at = numbers_.lastStart();
  if (in_.bad()) {
    add(Kind::kNumber, at, textUnreadable(due));
  } else if (in_.eof() && at == numbers_.consumed()) {
    textEnded(due);
  } else {
    // Failing, the extraction stores the largest value for a number out of
    // range and zero for one that is none.
    add(Kind::kNumber, at, textNumber(due, numbers_.lastOutOfRange()));
  }
}

// Where a number was due and the text had ended.
void FileCheck::textEnded(const std::string& due) {
  std::string text = textNumber(due, false);
  text.replace(text.find(kFoundMark), 1, kFoundEnd);
  add(Kind::kNumber, numbers_.consumed(), std::move(text));
}

bool FileCheck::readOrder() {
  numbers_.skipByteOrderMark();
  numbers_ >> n_;
  if (numbers_.failed()) {
    failedNumber(dueOrder());
    return false;
  }
  orderAt_ = numbers_.lastStart();
  report_.n = n_;
  if (!numbers_.good()) {
    textEnded(n_ > 0 ? dueDiagonal(1, n_) : dueRowStart(1, n_));
    return false;
  }
  if (!orderFits(n_)) {
    add(Kind::kTooLarge, orderAt_, textOrderTooLarge(n_));
    return false;
  }
  const std::optional<std::uint64_t> left = bytesAfter(path_, numbers_.consumed());
  if (!roomForOrder(left, n_)) {
    add(Kind::kShortFile, orderAt_, textShortFile(n_, bytesForOrder(n_), *left));
    return false;
  }
  if (picture_) report_.picture = std::make_unique<PictureGrid>(n_);
  if (also() != nullptr) also()->order(n_);
  return true;
}

bool FileCheck::readDiagonal() {
  for (std::uint64_t i = 1; i <= n_; ++i) {
    double value = 0.0;
    numbers_ >> value;
    if (numbers_.failed()) {
      failedNumber(dueDiagonal(i, n_));
      return false;
    }
    if (value == 0.0) {
      const std::uint64_t at = numbers_.lastStart();
      if (numbers_.lastUnderflowed())
        add(Kind::kUnderflow, at, textUnderflow(dueDiagonal(i, n_)));
      ++report_.zeros;
      add(Kind::kZero, at, textZero(i, static_cast<std::int64_t>(i)));
    }
    if (value < 0.0) ++report_.negatives;
    if (report_.picture) report_.picture->diagonal(i, value);
    if (also() != nullptr) also()->diagonal(static_cast<std::uint32_t>(i), value);
  }
  if (numbers_.good()) return true;
  textEnded(dueRowStart(1, n_));
  return false;
}

bool FileCheck::readRowStarts() {
  rowStart_.reset(new std::int32_t[std::size_t{n_} + 2]);
  rowStart_[0] = 0;
  for (std::uint64_t i = 1; i <= std::uint64_t{n_} + 1; ++i) {
    numbers_ >> rowStart_[i];
    if (numbers_.failed()) {
      failedNumber(dueRowStart(i, n_));
      return false;
    }
    if (i == 1) firstStartAt_ = numbers_.lastStart();
  }
  lastStartAt_ = numbers_.lastStart();
  return true;
}

bool FileCheck::rowStartsFit() {
  const std::int64_t entries = rowStart_[std::size_t{n_} + 1];
  report_.entries = entries;
  if (!entryCountFits(entries, n_)) {
    add(Kind::kEntryCount, lastStartAt_, textEntryCount(entries, n_));
    return false;
  }
  // The run refuses this only once the row starts are found to fit, and
  // the check reads the pairs all the same.
  if (!entriesFit(static_cast<std::uint32_t>(entries)))
    add(Kind::kTooLarge, lastStartAt_, textEntriesTooLarge(entries));
  const RowStartCheck check = firstRowStartFault(rowStart_.get(), n_);
  if (rowStart_[1] != 0 && check.row != 1)
    add(Kind::kFirstRowStart, firstStartAt_, textFirstRowStart(rowStart_[1]));
  if (check.fault == RowStartFault::kNone) {
    if (also() != nullptr) also()->rowStarts(rowStart_.get());
    return true;
  }
  // Only row starts 1 and n+1 keep their places; this one is read again.
  const std::uint64_t at =
      integerAt(path_, firstStartAt_, check.row - 1, plan_.readBlock);
  const std::int64_t start = rowStart_[check.row];
  add(Kind::kRowStart, at,
      check.fault == RowStartFault::kOutside
          ? textRowStartOutside(check.row, n_, start, entries)
          : textRowStartDecreasing(check.row, n_, start, rowStart_[check.row - 1]));
  return false;
}

void FileCheck::readPairs() {
  const auto count = static_cast<std::uint32_t>(report_.entries);
  PairCheck pairs(rowStart_.get(), n_, report_.findings, report_.picture.get());
  PairTee tee(pairs, also(), report_.findings);
  PairSink& sink = also() != nullptr ? static_cast<PairSink&>(tee) : pairs;
  const PairsRead read = ::readPairs(numbers_, sink, count, plan_);
  pairs.finish();
  report_.zeros += pairs.zeros();
  report_.bandwidth = pairs.bandwidth();
  report_.profile = pairs.profile();
  if (numbers_.failed()) {
    const std::uint64_t k = read.failedNumber / 2;
    const std::int32_t* const starts = rowStart_.get() + 1;
    const auto row = static_cast<std::uint64_t>(
        std::upper_bound(starts, starts + n_, static_cast<std::int64_t>(k)) - starts);
    failedNumber(read.failedNumber % 2 == 0 ? dueValue(k, report_.entries, row)
                                            : dueColumn(k, report_.entries, row));
    return;
  }
  if (also() != nullptr) also()->pairsEnd(numbers_.consumed());
  if (pairs.pairsRead() < count) {
    const std::uint64_t reported = missingPairsReported(
        pairs.pairsRead(), pairs.valueAlone(), rowStart_[1], report_.entries);
    report_.zeros += reported;
    add(Kind::kMissingPairs, numbers_.consumed(),
        textMissingPairs(pairs.pairsRead(), report_.entries, pairs.valueAlone(),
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
  if (numbers_.tokenWithin(kTrailingReach))
    add(Kind::kTrailing, numbers_.consumed(), textTrailing(report_.entries));
}

// Only where the reading has reached the end of the text at a Ctrl-Z.
void FileCheck::noteCtrlZ() {
  if (!numbers_.textCut()) return;
  const std::uint64_t at = numbers_.consumed();
  const std::optional<std::uint64_t> left = bytesAfter(path_, at + 1);
  add(Kind::kCtrlZ, at, textCtrlZ(left.has_value(), left.value_or(0)));
}

}  // namespace

FileReport checkFile(const std::string& name, const WorkPlan& plan, bool picture,
                     Progress* progress) {
  FileCheck check(fs::u8path(name), name, plan, picture, nullptr, progress);
  return check.run();
}

FileReport checkFile(const fs::path& file, const WorkPlan& plan, bool picture,
                     MatrixSink* also, Progress* progress) {
  FileCheck check(file, file.u8string(), plan, picture, also, progress);
  return check.run();
}
