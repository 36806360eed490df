#include "check/file_check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "check/pair_check.h"
#include "check/places.h"
#include "check/token_help.h"
#include "check/word_reader.h"
#include "matrix/load_rules.h"
#include "matrix/matrix_sink.h"
#include "matrix/matrix_walk.h"
#include "platform/progress.h"
#include "platform/text_mode.h"
#include "texts/printable.h"

namespace {

namespace fs = std::filesystem;
using Fault = MatrixWalk::Fault;
using Section = MatrixWalk::Section;

// Of the numbers before the one that failed, the most that the check looks
// for in the same word.
constexpr std::uint64_t kWordNumbers = 16;

// The word in which a number failed, from the whitespace before it.
struct FaultWord {
  std::string text;
  std::uint64_t at = 0;
  bool whole = true;
};

// Pairs read by words, handed to the pair check a batch at a time, with the
// places of their numbers.
class WordPairs final : public NumberPlaces {
 public:
  static constexpr std::uint32_t kBatch = 1 << 14;

  explicit WordPairs(PairCheck& check)
      : check_(check), values_(kBatch), columns_(kBatch), places_(2 * kBatch) {}

  std::uint64_t at(std::uint64_t number) const override { return places_[number]; }

  // Pair k; one whose value underflowed ends its batch, which says so.
  void add(std::uint32_t k, double value, std::int32_t column, std::uint64_t valueAt,
           std::uint64_t columnAt, bool underflowed) {
    if (count_ == 0) first_ = k;
    values_[count_] = value;
    columns_[count_] = column;
    places_[2 * std::size_t{count_}] = valueAt;
    places_[2 * std::size_t{count_} + 1] = columnAt;
    ++count_;
    if (underflowed || count_ == kBatch) flush(underflowed);
  }
  // Pair k's value, after which the text ends.
  void addAlone(std::uint32_t k, double value, std::uint64_t valueAt) {
    flush(false);
    add(k, value, 0, valueAt, valueAt, false);
    send(false, false);
  }
  void flush(bool lastUnderflowed) {
    if (count_ > 0) send(true, lastUnderflowed);
  }

 private:
  void send(bool lastHasColumn, bool lastUnderflowed) {
    PairSpan span;
    span.first = first_;
    span.count = count_;
    span.values = values_.data();
    span.columns = columns_.data();
    span.lastHasColumn = lastHasColumn;
    span.lastUnderflowed = lastUnderflowed;
    span.places = this;
    count_ = 0;
    check_.take(span);
  }

  PairCheck& check_;
  std::vector<double> values_;
  std::vector<std::int32_t> columns_;
  std::vector<std::uint64_t> places_;
  std::uint32_t first_ = 0, count_ = 0;
};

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
  bool clean() const { return !findings_.anyError(); }

  MatrixSink& check_;
  MatrixSink& beside_;
  const Findings& findings_;
};

// One file, walked as the loader walks it. The check is the walk's sink: it
// judges each part of the file as the walk hands it over, and then says what
// stopped the walk, or how the pairs ended and what follows them.
class FileCheck final : public MatrixSink {
 public:
  FileCheck(const fs::path& path, std::string name, const WorkPlan& plan,
            const CheckOptions& options, FindingPrinter* printer, Progress* progress)
      : name_(std::move(name)),
        path_(path),
        plan_(plan),
        picture_(options.picture),
        tiny_(options.tiny),
        progress_(progress) {
    report_.findings = Findings(options.shown, printer);
  }

  FileReport run(MatrixSink* beside);

  void order(std::uint32_t n) override;
  void diagonal(std::uint32_t i, const ValueRead& value) override;
  void rowStarts(const std::int32_t* rowStart) override;
  void pairs(const PairSpan& pairs) override { pairs_->take(pairs); }
  void pairsEnd(std::uint64_t at) override { pairsEnd_ = at; }

 private:
  bool open();
  void walk(MatrixSink& sink);
  void judgeFirstRowStart(const std::int32_t* rowStart, std::uint64_t faultRow,
                          const MatrixWalk::Places& places);
  void judgeEntryCount(const std::int32_t* rowStart, const MatrixWalk::Places& places);
  void stopped(const Fault& fault);
  void numberFault(const Fault& fault);
  void rowStartFault(const Fault& fault);
  std::string due(const Fault& fault) const;
  void pairsEnded();
  void readRest();
  void noteCtrlZ();

  // After a number that does not read: the rest of the file by words.
  FaultWord faultWord(const Fault& fault, WordReader& words) const;
  std::uint64_t numbersBefore(const Fault& fault, const FaultWord& word) const;
  void readOn(const Fault& fault, WordReader& words, std::uint64_t before,
              std::uint64_t wordAt);
  bool readOnDiagonal(WordReader& words, std::uint64_t from);
  bool readOnRowStarts(WordReader& words);
  bool rowStartsFit(const std::int32_t* rowStart, const MatrixWalk::Places& places);
  void readOnPairs(WordReader& words, std::uint64_t from);
  void wordsEnded(const WordReader& words, const std::string& due);
  void numberError(const WordReader::Word& word, const std::string& due, NumberDue kind);
  void help(std::uint64_t at, std::string_view word, bool whole, bool fileStart,
            NumberDue kind);
  std::uint64_t rowOf(std::uint64_t k) const;

  void add(Kind kind, std::uint64_t at, std::string text) {
    report_.findings.add(kind, at, std::move(text));
  }

  const std::string name_;  // as given, for the progress line
  const fs::path path_;
  const WorkPlan& plan_;
  const bool picture_;
  const double tiny_;
  Progress* const progress_;
  std::ifstream in_;
  MatrixWalk walk_{in_, plan_};
  FileReport report_;
  // Made once the row starts are found to fit.
  std::optional<PairCheck> pairs_;
  std::uint64_t pairsEnd_ = 0;
  // The row starts the pairs are judged by: the walk's, or those read by
  // words after an error.
  const std::int32_t* rowStart_ = nullptr;
  std::unique_ptr<std::int32_t[]> wordRowStart_;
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
  report_.rereadable = rereadable(path_);
  if (in_.is_open() && !directory) return true;
  report_.findings.count(Kind::kOpen);
  report_.findings.add(Finding{Kind::kOpen, false, 0, textOpen(directory)});
  return false;
}

void FileCheck::walk(MatrixSink& sink) {
  report_.diagonalRead = walk_.order(sink, path_) && walk_.diagonal(sink);
  const bool read = report_.diagonalRead && walk_.rowStarts(sink) && walk_.pairs(sink);
  if (!read) stopped(walk_.fault());
  if (pairs_) {
    pairs_->finish();
    report_.zeros += pairs_->zeros();
    report_.tinies += pairs_->tinies();
    report_.bandwidth = pairs_->bandwidth();
    report_.profile = pairs_->profile();
  }
  if (read) pairsEnded();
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
  if (value.value != 0.0 && std::fabs(value.value) <= tiny_) {
    ++report_.tinies;
    add(Kind::kTiny, value.at, textTiny(i, static_cast<std::int64_t>(i), tiny_));
  }
  if (report_.picture) report_.picture->diagonal(i, value.value);
}

// The findings are added in the order of their places, so that those shown
// as they come are printed so.
void FileCheck::rowStarts(const std::int32_t* rowStart) {
  judgeFirstRowStart(rowStart, 0, walk_.places());
  judgeEntryCount(rowStart, walk_.places());
  rowStart_ = rowStart;
  pairs_.emplace(rowStart, report_.n, report_.findings, report_.picture.get(), tiny_);
}

// Of row starts of which row `faultRow`'s does not fit (0: all of them fit),
// found at `places`.
void FileCheck::judgeFirstRowStart(const std::int32_t* rowStart, std::uint64_t faultRow,
                                   const MatrixWalk::Places& places) {
  if (rowStart[1] != 0 && faultRow != 1)
    add(Kind::kFirstRowStart, places.firstRowStart, textFirstRowStart(rowStart[1]));
}

// Of row starts whose entry count fits.
void FileCheck::judgeEntryCount(const std::int32_t* rowStart,
                                const MatrixWalk::Places& places) {
  const std::int64_t entries = rowStart[std::size_t{walk_.n()} + 1];
  report_.entries = entries;
  // The run refuses this only once the row starts are found to fit, and
  // the check reads the pairs all the same.
  if (!entriesFit(static_cast<std::uint32_t>(entries)))
    add(Kind::kTooLarge, places.entryCount, textEntriesTooLarge(entries));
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
    return;
  }
  if (fault.textEnded) {
    std::string text = textNumber(due, false);
    text.replace(text.find(kFoundMark), 1, kFoundEnd);
    add(Kind::kNumber, fault.at, std::move(text));
    return;
  }
  add(Kind::kNumber, fault.at, textNumber(due, fault.outOfRange));
  // The word the number is in stands for one number, the first that began
  // in it: "4,0" is a value, which the run read as 4 before it failed at ",0".
  WordReader words(walk_.numbers());
  const FaultWord word = faultWord(fault, words);
  const std::uint64_t before = numbersBefore(fault, word);
  NumberDue kind = NumberDue::kCount;
  if (fault.section == Section::kDiagonal) kind = NumberDue::kValue;
  if (fault.section == Section::kPairs)
    kind = (fault.index - before) % 2 == 0 ? NumberDue::kValue : NumberDue::kColumn;
  help(fault.at, word.text, word.whole, fault.section == Section::kOrder, kind);
  // A file in another encoding holds no word worth reading on for; where
  // the file cannot be read again, the word's start is not known, and with
  // it which number the words after it are.
  const bool readable =
      fault.section == Section::kDiagonal || fault.section == Section::kPairs;
  if (readable && report_.rereadable && !looksUtf16(word.text, false))
    readOn(fault, words, before, word.at);
}

void FileCheck::rowStartFault(const Fault& fault) {
  const std::int32_t* const rowStart = walk_.rowStart();
  const std::uint32_t n = walk_.n();
  judgeFirstRowStart(rowStart, fault.row, walk_.places());
  report_.entries = rowStart[std::size_t{n} + 1];
  // Only row starts 1 and n+1 keep their places; this one is read again.
  const std::uint64_t at = integerAt(path_, fault.at, fault.row - 1, plan_.readBlock);
  const std::int64_t start = rowStart[fault.row];
  add(Kind::kRowStart, at,
      fault.rowStart == RowStartFault::kOutside
          ? textRowStartOutside(fault.row, n, start, report_.entries)
          : textRowStartDecreasing(fault.row, n, start, rowStart[fault.row - 1]));
  judgeEntryCount(rowStart, walk_.places());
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
        pairs_->pairsRead(), pairs_->valueAlone(), rowStart_[1], report_.entries);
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

// The word in which the number failed: from the whitespace before it, where
// the file can be read again, or else from where the run stopped in it, to
// the whitespace after it, which the reader is then at.
FaultWord FileCheck::faultWord(const Fault& fault, WordReader& words) const {
  const WordReader::Word rest = words.rest();
  FaultWord word;
  if (!report_.rereadable) {
    word.text.assign(rest.text.data(), rest.text.size());
    word.at = rest.at;
    word.whole = rest.whole;
    return word;
  }
  // Only a byte order mark comes before the order.
  std::uint64_t floor = fault.at;
  if (fault.section == Section::kDiagonal || fault.section == Section::kRowStarts)
    floor = walk_.places().order;
  if (fault.section == Section::kPairs) floor = walk_.places().entryCount;
  word.at = wordStart(path_, fault.at, floor);
  const std::uint64_t length = words.at() - word.at;
  word.whole = length <= WordReader::kKept;
  word.text = bytesAt(path_, word.at, static_cast<std::size_t>(word.whole ? length : 0));
  return word;
}

// How many numbers of the section before the one that failed began in its
// word: the run's extractions from the word's start reach the failed one's
// place after that many, each read as the number due there.
std::uint64_t FileCheck::numbersBefore(const Fault& fault, const FaultWord& word) const {
  if (fault.section != Section::kDiagonal && fault.section != Section::kPairs) return 0;
  const std::uint64_t available =
      fault.section == Section::kDiagonal ? fault.index - 1 : fault.index;
  if (word.at >= fault.at || available == 0) return 0;
  if (!word.whole) return 1;
  for (std::uint64_t m = 1; m <= std::min(available, kWordNumbers); ++m) {
    std::istringstream in(word.text);
    NumberScanner numbers(in, word.text.size() + 1);
    for (std::uint64_t j = fault.index - m; j < fault.index && !numbers.failed(); ++j) {
      double value = 0.0;
      std::int32_t column = 0;
      if (fault.section == Section::kPairs && j % 2 == 1)
        numbers >> column;
      else
        numbers >> value;
    }
    if (!numbers.failed() && numbers.consumed() == fault.at - word.at) return m;
  }
  return 1;
}

// After a number of the diagonal or the pairs that does not read: its word
// is number `before` back, unknown; the rest of the file is read by words
// from the next.
void FileCheck::readOn(const Fault& fault, WordReader& words, std::uint64_t before,
                       std::uint64_t wordAt) {
  const std::uint64_t unknown = fault.index - before;
  // What was judged of the number that begins the word was judged too soon.
  if (before > 0)
    report_.findings.withdraw(wordAt, {Kind::kZero, Kind::kUnderflow, Kind::kColumnZero,
                                       Kind::kUpper, Kind::kUnsorted, Kind::kDuplicate,
                                       Kind::kFractionColumn, Kind::kFractionColumnHelp});
  if (fault.section == Section::kDiagonal) {
    if (readOnDiagonal(words, unknown + 1) && readOnRowStarts(words))
      readOnPairs(words, 0);
    return;
  }
  // A column that failed by itself leaves its pair without one; the pair of
  // a value is completed by the next word.
  if (unknown % 2 == 1 && before == 0)
    pairs_->takeUnknownColumn(static_cast<std::uint32_t>(unknown / 2));
  if (unknown % 2 == 1 && before > 0) pairs_->forgetColumn();
  readOnPairs(words, unknown + 1);
}

bool FileCheck::readOnDiagonal(WordReader& words, std::uint64_t from) {
  const std::uint32_t n = walk_.n();
  for (std::uint64_t i = from; i <= n; ++i) {
    WordReader::Word word;
    if (!words.next(word)) {
      wordsEnded(words, dueDiagonal(i, n));
      return false;
    }
    ValueRead value;
    value.at = word.at;
    if (word.whole && readsAsDouble(word.text, value.value, value.underflowed))
      diagonal(static_cast<std::uint32_t>(i), value);
    else
      numberError(word, dueDiagonal(i, n), NumberDue::kValue);
  }
  return true;
}

// The row starts, each a word; the check stops at one that does not read or
// does not fit, as at the run's first error.
bool FileCheck::readOnRowStarts(WordReader& words) {
  const std::uint32_t n = walk_.n();
  wordRowStart_.reset(new std::int32_t[std::size_t{n} + 2]);
  std::int32_t* const rowStart = wordRowStart_.get();
  rowStart[0] = 0;
  MatrixWalk::Places places = walk_.places();
  for (std::uint64_t i = 1; i <= std::uint64_t{n} + 1; ++i) {
    WordReader::Word word;
    if (!words.next(word)) {
      wordsEnded(words, dueRowStart(i, n));
      return false;
    }
    if (!word.whole || !readsAsInt32(word.text, rowStart[i])) {
      numberError(word, dueRowStart(i, n), NumberDue::kCount);
      return false;
    }
    if (i == 1) places.firstRowStart = word.at;
    places.entryCount = word.at;
  }
  return rowStartsFit(rowStart, places);
}

// As the walk judges the row starts, and then the pairs are judged by them.
bool FileCheck::rowStartsFit(const std::int32_t* rowStart,
                             const MatrixWalk::Places& places) {
  const std::uint32_t n = walk_.n();
  report_.entries = rowStart[std::size_t{n} + 1];
  if (!entryCountFits(report_.entries, n)) {
    add(Kind::kEntryCount, places.entryCount, textEntryCount(report_.entries, n));
    return false;
  }
  const RowStartCheck check = firstRowStartFault(rowStart, n);
  judgeFirstRowStart(rowStart, check.row, places);
  if (check.fault != RowStartFault::kNone) {
    const std::uint64_t at =
        integerAt(path_, places.firstRowStart, check.row - 1, plan_.readBlock);
    const std::int64_t start = rowStart[check.row];
    add(Kind::kRowStart, at,
        check.fault == RowStartFault::kOutside
            ? textRowStartOutside(check.row, n, start, report_.entries)
            : textRowStartDecreasing(check.row, n, start, rowStart[check.row - 1]));
    judgeEntryCount(rowStart, places);
    return false;
  }
  judgeEntryCount(rowStart, places);
  rowStart_ = rowStart;
  pairs_.emplace(rowStart, n, report_.findings, nullptr, tiny_);
  return true;
}

// Numbers `from` on of the pairs, each a word: a value that does not read is
// unknown, and the zero rule skips it; a column, and the rules of columns
// skip it. Then how the pairs ended, as after the run's reading.
void FileCheck::readOnPairs(WordReader& words, std::uint64_t from) {
  const auto count = static_cast<std::uint32_t>(report_.entries);
  WordPairs pairs(*pairs_);
  // Unknown, until a word reads.
  const double unknown = std::numeric_limits<double>::quiet_NaN();
  double value = unknown;
  bool underflowed = false;
  std::uint64_t valueAt = 0;
  for (std::uint64_t t = from; t < 2 * std::uint64_t{count}; ++t) {
    const auto k = static_cast<std::uint32_t>(t / 2);
    WordReader::Word word;
    if (!words.next(word)) {
      if (t % 2 == 1)
        pairs.addAlone(k, value, valueAt);
      else
        pairs.flush(false);
      pairsEnd_ = words.at();
      pairsEnded();
      return;
    }
    std::int32_t column = 0;
    if (t % 2 == 0) {
      valueAt = word.at;
      if (!word.whole || !readsAsDouble(word.text, value, underflowed)) {
        value = unknown;
        underflowed = false;
        numberError(word, dueValue(k, report_.entries, rowOf(k)), NumberDue::kValue);
      }
    } else if (word.whole && readsAsInt32(word.text, column)) {
      pairs.add(k, value, column, valueAt, word.at, underflowed);
      value = unknown;
    } else {
      pairs.flush(false);
      numberError(word, dueColumn(k, report_.entries, rowOf(k)), NumberDue::kColumn);
      pairs_->takeUnknownColumn(k);
      value = unknown;
    }
  }
  pairs.flush(false);
  if (words.wordWithin(kTrailingReach))
    add(Kind::kTrailing, words.at(), textTrailing(report_.entries));
}

// The text ended where a number was due: the reading stops there.
void FileCheck::wordsEnded(const WordReader& words, const std::string& due) {
  std::string text = textNumber(due, false);
  text.replace(text.find(kFoundMark), 1, kFoundEnd);
  add(Kind::kNumber, words.at(), std::move(text));
}

// A word that does not read as the number due there, with its help.
void FileCheck::numberError(const WordReader::Word& word, const std::string& due,
                            NumberDue kind) {
  if (!report_.findings.count(Kind::kNumber)) return;
  report_.findings.add(Finding{Kind::kNumber, true, word.at, textNumber(due, false)});
  help(word.at, word.text, word.whole, false, kind);
}

// A help goes right after the finding it explains, at its place.
void FileCheck::help(std::uint64_t at, std::string_view word, bool whole, bool fileStart,
                     NumberDue kind) {
  if (!whole) return;
  const std::optional<TokenHelp> help =
      tokenHelp(word, fileStart, kind, printable(name_));
  if (help) report_.findings.add(Finding{help->kind, true, at, help->text});
}

// The row of pair k (0 before row 1).
std::uint64_t FileCheck::rowOf(std::uint64_t k) const {
  const std::int32_t* const starts = rowStart_ + 1;
  const std::uint32_t n = walk_.n();
  return static_cast<std::uint64_t>(
      std::upper_bound(starts, starts + n, static_cast<std::int64_t>(k)) - starts);
}

}  // namespace

FileReport checkFile(const std::string& name, const WorkPlan& plan,
                     const CheckOptions& options, FindingPrinter* printer,
                     Progress* progress) {
  FileCheck check(fs::u8path(name), name, plan, options, printer, progress);
  return check.run(nullptr);
}

FileReport checkFile(const std::string& name, const WorkPlan& plan, bool picture,
                     Progress* progress) {
  CheckOptions options;
  options.picture = picture;
  return checkFile(name, plan, options, nullptr, progress);
}

FileReport checkFile(const fs::path& file, const WorkPlan& plan, bool picture,
                     MatrixSink* beside, Progress* progress) {
  CheckOptions options;
  options.picture = picture;
  FileCheck check(file, file.u8string(), plan, options, nullptr, progress);
  return check.run(beside);
}
