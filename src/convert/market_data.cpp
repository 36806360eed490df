#include "convert/market_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "matrix/characters.h"
#include "matrix/number_scanner.h"

namespace {

bool isBlank(char c) { return c != '\n' && isSpace(c); }

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// The end of a field: whitespace, which every share's text ends in.
const char* fieldEnd(const char* p) {
  while (!isSpace(*p)) ++p;
  return p;
}

// What is wrong with a line.
enum class LineFault : std::uint8_t {
  kNone,
  kRow,          // no row number
  kColumn,       // no column number
  kValue,        // no value
  kValueRange,   // a value beyond the largest double
  kRowRange,     // a row outside 1..n
  kColumnRange,  // a column outside 1..n
  kEndOfLine,    // more after the entry
  kAbove,        // above the diagonal of a file that holds the part below it
};

// Decimal digits, as many as there are; from 10^18 on they read as 10^18,
// which is past every order.
const char* index(const char* p, std::uint64_t& value) {
  constexpr std::uint64_t kLarge = 1000000000000000000u;
  value = 0;
  for (; isDigit(*p); ++p)
    value = value >= kLarge / 10 ? kLarge : value * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// A number of the format's readers: a sign, digits with at most one point,
// then an exponent; an integer field's values are digits after a sign.
bool numberText(const char* p, const char* last, bool integer) {
  if (p != last && (*p == '+' || *p == '-')) ++p;
  bool digits = false;
  for (; p != last && isDigit(*p); ++p) digits = true;
  if (integer) return digits && p == last;
  if (p != last && *p == '.')
    for (++p; p != last && isDigit(*p); ++p) digits = true;
  if (!digits) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (p == last || !isDigit(*p)) return false;
    while (p != last && isDigit(*p)) ++p;
  }
  return p == last;
}

}  // namespace

struct MarketData::ShareFault {
  LineFault what = LineFault::kNone;
  const char* field = nullptr;  // where the fault is
  const char* line = nullptr;   // its line's first byte that is no blank
  std::uint64_t number = 0;     // a row or column out of range
  std::uint32_t row = 0, column = 0;

  bool fail(LineFault fault, const char* at, std::uint64_t read = 0) {
    what = fault;
    field = at;
    number = read;
    return false;
  }
};

RowParts::RowParts(std::uint32_t n, unsigned parts) {
  for (unsigned w = 0; w <= parts; ++w)
    firsts_.push_back(static_cast<std::uint32_t>(1 + std::uint64_t{n} * w / parts));
}

RowParts::RowParts(std::uint32_t n, unsigned parts, const std::int32_t* rowStart) {
  // Row i's weight before it: its row start, and one for each row before.
  const std::uint64_t total = static_cast<std::uint64_t>(rowStart[n + 1]) + n;
  firsts_.push_back(1);
  std::uint32_t i = 1;
  for (unsigned w = 1; w < parts; ++w) {
    const std::uint64_t due = total * w / parts;
    while (i <= n && static_cast<std::uint64_t>(rowStart[i]) + (i - 1) < due) ++i;
    firsts_.push_back(i);
  }
  firsts_.push_back(n + 1);
}

MarketData::MarketData(const std::filesystem::path& file, const MarketHeader& header,
                       const WorkPlan& plan, WorkCrew& crew)
    : file_(file), header_(header), plan_(plan), crew_(crew) {
  shares_.resize(parts());
  for (unsigned w = 0; w < parts(); ++w)
    faults_.push_back(std::make_unique<ShareFault>());
  starts_.resize(parts() + 1);
}

MarketData::~MarketData() = default;

void MarketData::onParts(const WorkCrew::Job& job) {
  if (crew_.size() == 0) {
    job(0);
    return;
  }
  crew_.start(job);
  if (!crew_.wait()) throw std::bad_alloc();
}

// Reads after what `batch` holds, a batch's worth, and on until it holds a
// line feed or the input ends; cuts it after its last line feed. Where the
// input ends without one, one is put after its last byte.
void MarketData::fill(Batch& batch) {
  const std::size_t step = std::max<std::size_t>(plan_.marketBatch, 1);
  for (bool first = true;; first = false) {
    if (!ended_ && (first || batch.cut == 0)) {
      const std::size_t want = batch.size + step + 1;
      if (batch.capacity < want) {
        const std::size_t capacity = std::max(want, 2 * batch.capacity);
        std::unique_ptr<char[]> text(new char[capacity]);
        if (batch.size > 0) std::memcpy(text.get(), batch.text.get(), batch.size);
        batch.text = std::move(text);
        batch.capacity = capacity;
      }
      const std::streamsize got = in_.rdbuf()->sgetn(batch.text.get() + batch.size,
                                                     static_cast<std::streamsize>(step));
      if (got < static_cast<std::streamsize>(step)) ended_ = true;
      batch.size += got > 0 ? static_cast<std::size_t>(got) : 0;
      end_ = batch.at + batch.size;
    }
    const char* const text = batch.text.get();
    const char* last = text + batch.size;
    while (last != text && last[-1] != '\n') --last;
    batch.cut = static_cast<std::size_t>(last - text);
    if (batch.cut > 0) return;
    if (ended_) {
      if (batch.size > 0) {
        batch.text[batch.size++] = '\n';
        batch.cut = batch.size;
      }
      return;
    }
  }
}

// What follows the cut of `now` begins `ahead`, with more read behind it.
void MarketData::readAhead(const Batch& now, Batch& ahead) {
  const std::size_t rest = now.size - now.cut;
  if (ahead.capacity < rest + 1) {
    ahead.text.reset(new char[rest + 1]);
    ahead.capacity = rest + 1;
  }
  if (rest > 0) std::memcpy(ahead.text.get(), now.text.get() + now.cut, rest);
  ahead.size = rest;
  ahead.cut = 0;
  ahead.at = now.at + now.cut;
  fill(ahead);
}

// Shares the batch's text among the parts, each share ending after a line feed.
void MarketData::share(const Batch& now) {
  const unsigned n = parts();
  const char* const text = now.text.get();
  const char* const end = text + now.cut;
  starts_[0] = text;
  for (unsigned w = 1; w < n; ++w) {
    const char* p = std::max(text + now.cut / n * w, starts_[w - 1]);
    while (p != end && (p == text || p[-1] != '\n')) ++p;
    starts_[w] = p;
  }
  starts_[n] = end;
}

// The fields of a coordinate line, row and column, at p; false at a fault.
bool MarketData::readCell(const char*& p, MarketEntry& entry, ShareFault& fault) const {
  const std::uint64_t n = header_.n;
  std::uint64_t row = 0, column = 0;
  const char* field = p;
  p = index(p, row);
  if (p == field || !isSpace(*p)) return fault.fail(LineFault::kRow, field);
  if (row < 1 || row > n) return fault.fail(LineFault::kRowRange, field, row);
  p = skipBlanks(p);
  field = p;
  p = index(p, column);
  if (p == field || !isSpace(*p)) return fault.fail(LineFault::kColumn, field);
  if (column < 1 || column > n) return fault.fail(LineFault::kColumnRange, field, column);
  entry.row = static_cast<std::uint32_t>(row);
  entry.column = static_cast<std::uint32_t>(column);
  const bool skew = header_.symmetry == MarketSymmetry::kSkewSymmetric;
  if (header_.symmetry != MarketSymmetry::kGeneral &&
      (row < column || (skew && row == column))) {
    fault.row = entry.row;
    fault.column = entry.column;
    return fault.fail(LineFault::kAbove, fault.line);
  }
  return true;
}

// The value at p, up to `end`; false at a fault.
bool MarketData::readValue(const char*& p, const char* end, MarketEntry& entry,
                           ShareFault& fault) const {
  const bool integer = header_.field == MarketField::kInteger;
  p = skipBlanks(p);
  const char* next = integer ? nullptr : NumberScanner::plainDouble(p, end, entry.value);
  if (next == nullptr) {
    next = fieldEnd(p);
    if (!numberText(p, next, integer)) return fault.fail(LineFault::kValue, p);
    bool failed = false, underflowed = false;
    entry.value = NumberScanner::convertDouble(p, next, failed, underflowed);
    if (failed) return fault.fail(LineFault::kValueRange, p);
  }
  p = next;
  return true;
}

// Share w's lines into its entries, up to the first that does not read.
void MarketData::parse(const Batch& now, unsigned w) {
  const char* p = starts_[w];
  const char* const end = starts_[w + 1];
  // Filled here and given back at the end: the shares' vectors lie side by
  // side, and a thread that wrote its own vector's end would slow its
  // neighbour down.
  std::vector<MarketEntry> entries;
  entries.swap(shares_[w].entries);
  struct GiveBack {
    std::vector<MarketEntry>& from;
    std::vector<MarketEntry>& to;
    ~GiveBack() { to.swap(from); }
  } giveBack{entries, shares_[w].entries};
  ShareFault& fault = *faults_[w];
  fault = ShareFault{};
  entries.clear();
  entries.reserve(static_cast<std::size_t>(std::count(p, end, '\n')));
  const bool coordinate = header_.format == MarketFormat::kCoordinate;
  const bool pattern = header_.field == MarketField::kPattern;
  while (p != end) {
    p = skipBlanks(p);
    if (*p == '\n') {
      ++p;
      continue;
    }
    MarketEntry entry;
    entry.at = now.at + static_cast<std::uint64_t>(p - now.text.get());
    fault.line = p;
    if (coordinate && !readCell(p, entry, fault)) return;
    if (!pattern && !readValue(p, end, entry, fault)) return;
    p = skipBlanks(p);
    if (*p != '\n') {
      fault.fail(LineFault::kEndOfLine, p);
      return;
    }
    ++p;
    entries.push_back(entry);
  }
}

// The whole batch as one share, read here: a thread of the crew had no
// memory for its own.
void MarketData::parseHere(const Batch& now) {
  for (unsigned w = 1; w < parts(); ++w) {
    shares_[w].entries.clear();
    *faults_[w] = ShareFault{};
    starts_[w] = starts_[parts()];
  }
  parse(now, 0);
}

// What is wrong with entry k (from 0), the one that `fault` stopped at; its
// place is the caller's.
Finding MarketData::findingOf(const ShareFault& fault, std::uint64_t k) const {
  const std::uint64_t due = header_.entries;
  std::string text;
  Kind kind = Kind::kNumber;
  switch (fault.what) {
    case LineFault::kRow:
      text = textNumber(dueEntry("row", k, due), false);
      break;
    case LineFault::kColumn:
      text = textNumber(dueEntry("column", k, due), false);
      break;
    case LineFault::kValue:
      text = textNumber(header_.field == MarketField::kInteger
                            ? dueEntry("value", k, due) + ", an integer"
                            : dueEntry("value", k, due),
                        false);
      break;
    case LineFault::kValueRange:
      text = textNumber(dueEntry("value", k, due), true);
      break;
    case LineFault::kRowRange:
      kind = Kind::kRowRange;
      text = textIndexRange(dueEntry("row", k, due), fault.number, header_.n);
      break;
    case LineFault::kColumnRange:
      kind = Kind::kColumnRange;
      text = textIndexRange(dueEntry("column", k, due), fault.number, header_.n);
      break;
    case LineFault::kEndOfLine:
      kind = Kind::kTrailing;
      text = textEndOfLine(k, due);
      break;
    case LineFault::kAbove:
      kind = Kind::kUpper;
      text = textAbove(k, due, fault.row, fault.column,
                       header_.symmetry == MarketSymmetry::kSkewSymmetric);
      break;
    case LineFault::kNone:
      break;
  }
  return Finding{kind, true, 0, std::move(text)};
}

// Gives the shares their first entries; false at a fault of the batch, the
// first in file order, which fault_ then holds.
bool MarketData::parsed(const Batch& now) {
  const std::uint64_t due = header_.entries;
  const auto atOf = [&now](const char* p) {
    return now.at + static_cast<std::uint64_t>(p - now.text.get());
  };
  std::uint64_t first = done_;
  for (unsigned w = 0; w < parts(); ++w) {
    EntryShare& share = shares_[w];
    share.first = first;
    const ShareFault& fault = *faults_[w];
    const std::uint64_t held = share.entries.size();
    if (first + held > due || (fault.what != LineFault::kNone && first + held == due)) {
      // One entry more than due: the first past them, read or not.
      const std::uint64_t at =
          first + held > due ? share.entries[static_cast<std::size_t>(due - first)].at
                             : atOf(fault.line);
      fault_ = Finding{Kind::kEntryCount, true, at, textMoreEntries(due)};
      return false;
    }
    first += held;
    if (fault.what == LineFault::kNone) continue;
    const bool lineEnded = *fault.field == '\n';
    Finding finding = findingOf(fault, first);
    finding.at = atOf(fault.field);
    if (lineEnded) finding.text.replace(finding.text.find(kFoundMark), 1, kFoundLineEnd);
    fault_ = std::move(finding);
    return false;
  }
  return true;
}

// An array's entries get their cells from their places, column after
// column: every cell of a general matrix, the cells on and below the
// diagonal of a symmetric one, those below it of a skew-symmetric one.
void MarketData::placeCells() {
  const std::uint64_t n = header_.n;
  const MarketSymmetry symmetry = header_.symmetry;
  // The place of column j's first value, and its first row.
  const auto columnStart = [n, symmetry](std::uint64_t j) {
    const std::uint64_t before = j - 1;
    if (symmetry == MarketSymmetry::kGeneral) return before * n;
    if (symmetry == MarketSymmetry::kSymmetric)
      return before * n - before * (before - 1) / 2;
    return before * n - before * j / 2;
  };
  const std::uint64_t diagonalOffset = symmetry == MarketSymmetry::kSkewSymmetric ? 1 : 0;
  const WorkCrew::Job placing = [&](unsigned w) {
    EntryShare& share = shares_[w];
    if (share.entries.empty()) return;
    // The column of the share's first entry: the last that starts at or before it.
    std::uint64_t low = 1, high = n;
    while (low < high) {
      const std::uint64_t mid = (low + high + 1) / 2;
      if (columnStart(mid) <= share.first)
        low = mid;
      else
        high = mid - 1;
    }
    std::uint64_t j = low;
    std::uint64_t i = symmetry == MarketSymmetry::kGeneral
                          ? share.first - columnStart(j) + 1
                          : share.first - columnStart(j) + j + diagonalOffset;
    for (MarketEntry& entry : share.entries) {
      entry.row = static_cast<std::uint32_t>(i);
      entry.column = static_cast<std::uint32_t>(j);
      if (++i > n) {
        ++j;
        i = symmetry == MarketSymmetry::kGeneral ? 1 : j + diagonalOffset;
      }
    }
  };
  onParts(placing);
}

bool MarketData::pass(EntryStage& stage) {
  in_.close();
  in_.clear();
  in_.open(file_, std::ios_base::in | std::ios_base::binary);
  in_.seekg(static_cast<std::streamoff>(header_.dataAt));
  ++passes_;
  ended_ = !in_.good();
  end_ = header_.dataAt;
  done_ = 0;
  Batch* now = &batches_[0];
  Batch* ahead = &batches_[1];
  now->size = now->cut = 0;
  now->at = header_.dataAt;
  fill(*now);
  while (now->cut > 0) {
    share(*now);
    if (crew_.size() > 0) {
      const WorkCrew::Job parsing = [this, now](unsigned w) { parse(*now, w); };
      crew_.start(parsing);
      // The crew converts `now` while the next batch is read; whichever way
      // this ends, it is done first.
      const CrewWait waiting(crew_);
      readAhead(*now, *ahead);
      if (crew_.wait()) {
        for (const EntryShare& share : shares_) onCrew_ += share.entries.size();
      } else {
        parseHere(*now);
      }
    } else {
      parse(*now, 0);
      readAhead(*now, *ahead);
    }
    if (!parsed(*now)) return false;
    if (header_.format == MarketFormat::kArray) placeCells();
    stage.prepare(shares_);
    const WorkCrew::Job taking = [this, &stage](unsigned w) {
      stage.take(shares_, w, parts());
    };
    onParts(taking);
    if (stage.stopped(fault_)) return false;
    for (const EntryShare& share : shares_) done_ += share.entries.size();
    std::swap(now, ahead);
  }
  if (done_ < header_.entries) {
    fault_ =
        Finding{Kind::kEntryCount, true, end_, textFewerEntries(done_, header_.entries)};
    return false;
  }
  return true;
}
