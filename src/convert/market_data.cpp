#include "convert/market_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "convert/matrix_file_writer.h"
#include "matrix/characters.h"
#include "matrix/number_scanner.h"

namespace {

// The bytes a share reads past its end at first, for the rest of its last
// line; a longer line is read on in steps that double.
constexpr std::size_t kLineRest = 256;

bool isBlank(char c) { return c != '\n' && isSpace(c); }

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// Bytes a share's text has after its end, zero, so that its fields can be
// looked at a word, or 16 bytes, at a time.
constexpr std::size_t kSlack = 16;

// A word of the machine's, whose bytes are looked at side by side: 32-bit
// builds would do 64-bit arithmetic in pairs of instructions, or by calls.
using Word = std::uintptr_t;
constexpr int kWordBytes = static_cast<int>(sizeof(Word));
constexpr Word kEachByte = ~Word{0} / 0xFF;  // 0x0101...
constexpr Word kHighs = kEachByte * 0x80;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");

// The bytes at p, the first the lowest.
Word wordAt(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

int lowestBit(Word word) {
  if constexpr (kWordBytes == 8) return __builtin_ctzll(word);
  return __builtin_ctz(static_cast<unsigned>(word));
}

#if TRITABLE_TEXT_BY_SSE2
// A 32-bit x86 build looks for a field's end 16 bytes a step, in an SSE2
// register, where its words hold 4.
constexpr int kStepBytes = 16;

// The first of the 16 bytes at p that is at or below the space, or 16; bytes
// from 0x80 up, below zero as signed bytes, are left out.
int firstAtOrBelowSpace(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i found = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-1)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x21)));
  const int mask = _mm_movemask_epi8(found);
  return mask == 0 ? kStepBytes : __builtin_ctz(static_cast<unsigned>(mask));
}
#else
constexpr int kStepBytes = kWordBytes;

// The first of the word's bytes at p that is at or below the space, or
// kWordBytes: the high bit of each such byte is set by the subtraction, that
// of the first exactly (those after it may be set by its borrow), and bytes
// from 0x80 up are left out.
int firstAtOrBelowSpace(const char* p) {
  const Word word = wordAt(p);
  const Word found = (word - kEachByte * 0x21) & ~word & kHighs;
  return found == 0 ? kWordBytes : lowestBit(found) / 8;
}
#endif

// The end of a field: whitespace, which every share's text ends in. Bytes
// above the space are never whitespace: a step of them at a time is passed,
// and only the others need the whole test.
const char* fieldEnd(const char* p) {
  for (;; ++p) {
    int k;
    while ((k = firstAtOrBelowSpace(p)) == kStepBytes) p += kStepBytes;
    p += k;
    if (isSpace(*p)) return p;
  }
}

// The high bit of each byte of `word` that is no decimal digit. Taken below
// the high bit, no byte carries into the next: adding 0x50 sets it from '0'
// up, adding 0x46 from past '9' up; and no byte with it set is a digit.
Word nonDigits(Word word) {
  const Word low = word & ~kHighs;
  return (~(low + kEachByte * 0x50) | (low + kEachByte * 0x46) | word) & kHighs;
}

// The number that a word's digits, one a byte from its lowest, make with
// leading zeros: pairs, fours and eights summed by a product each.
Word digitsValue(Word d) {
  d = ((d & kEachByte * 0x0F) * 2561) >> 8;
  d = ((d & (~Word{0} / 0xFFFF) * 0xFF) * 6553601) >> 16;
  if constexpr (kWordBytes == 8) d = ((d & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
  return d;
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
// which is past every order. A word's worth are read at once, moved to its
// top.
const char* index(const char* p, std::uint64_t& value) {
  const Word word = wordAt(p);
  const Word stops = nonDigits(word);
  const int digits = stops != 0 ? lowestBit(stops) / 8 : kWordBytes;
  value = 0;
  if (digits == 0) return p;
  // A byte past the digits that borrows moves only bytes that go.
  value = digitsValue((word - kEachByte * 0x30) << (8 * (kWordBytes - digits)));
  p += digits;
  if (digits < kWordBytes) return p;
  constexpr std::uint64_t kLarge = 1000000000000000000u;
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

// What a share's entries hold, for the stages to take it in at a glance.
void summarize(EntryShare& share) {
  static_cast<ShareSummary&>(share) = ShareSummary{};
  share.onDiagonal.clear();
  const std::vector<MarketEntry>& entries = share.entries;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const MarketEntry& e = entries[k];
    if (e.column < e.row) {
      share.addBelow(e);
    } else if (e.column == e.row) {
      share.onDiagonal.push_back(static_cast<std::uint32_t>(k));
    } else {
      ++share.above;
    }
  }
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
  for (std::vector<EntryShare>& set : sets_) set.resize(shares());
  for (unsigned s = 0; s < shares(); ++s)
    faults_.push_back(std::make_unique<ShareFault>());
  texts_.resize(shares());
  unread_.resize(shares());
  // The shares' texts, made and written here at once for as much as a batch
  // of this file takes: threads that took the pages of theirs as they first
  // read into them waited on each other for the system's tables of pages
  // (under Wine the first reading of a file took twice as long for it).
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(file, error);
  if (error) return;
  const std::uint64_t batch = std::min<std::uint64_t>(plan.marketBatch, size);
  const std::size_t room =
      static_cast<std::size_t>(batch / shares()) + 2 + kLineRest + 1 + kSlack;
  for (ShareText& text : texts_) {
    text.text.reset(new char[room]);
    std::memset(text.text.get(), 0, room);
    text.capacity = room;
  }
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

// The file opened for each part, at the start of a pass, unbuffered: each
// read goes straight to the share's text.
void MarketData::openParts() {
  files_.clear();
  for (unsigned w = 0; w < parts(); ++w) {
    files_.push_back(std::make_unique<PartFile>());
    files_[w]->in.rdbuf()->pubsetbuf(nullptr, 0);
    files_[w]->in.open(file_, std::ios_base::in | std::ios_base::binary);
    files_[w]->position = 0;
  }
}

// Up to `size` more bytes of the file into the share's text, after those it
// holds; returns how many. Short of `size`, the file has ended there.
std::size_t MarketData::readMore(ShareText& share, PartFile& file, std::size_t size) {
  // Room for a line feed after the last byte, and the slack after it.
  const std::size_t want = share.size + size + 1 + kSlack;
  if (share.capacity < want) {
    const std::size_t capacity = std::max(want, share.capacity + share.capacity / 2);
    std::unique_ptr<char[]> text(new char[capacity]);
    if (share.size > 0) std::memcpy(text.get(), share.text.get(), share.size);
    share.text = std::move(text);
    share.capacity = capacity;
  }
  std::streambuf& in = *file.in.rdbuf();
  const std::uint64_t at = share.at + share.size;
  std::streamsize got = 0;
  if (file.position == at ||
      in.pubseekpos(static_cast<std::streamoff>(at), std::ios_base::in) ==
          std::streampos(static_cast<std::streamoff>(at)))
    got = in.sgetn(share.text.get() + share.size, static_cast<std::streamsize>(size));
  const std::size_t read = got > 0 ? static_cast<std::size_t>(got) : 0;
  share.size += read;
  std::memset(share.text.get() + share.size, 0, 1 + kSlack);
  file.position = read > 0 ? at + read : kNoEnd;
  if (read < size) share.endOfFile = share.at + share.size;
  return read;
}

// A share of a batch: the lines that begin in bytes first..last-1 of the
// file, the last of them read on to its end. A line begins at `first` when
// `lineBegins`, and after each line feed.
void MarketData::readShare(std::uint64_t first, std::uint64_t last, bool lineBegins,
                           ShareText& share, PartFile& file) {
  share.begin = share.end = nullptr;
  share.size = 0;
  share.endOfFile = kNoEnd;
  if (first >= last) return;
  // Else the byte before the share says whether a line begins at its first.
  share.at = lineBegins ? first : first - 1;
  const std::size_t span = static_cast<std::size_t>(last - share.at);
  readMore(share, file, span + kLineRest);
  const char* const text = share.text.get();
  const char* begin = text;
  if (!lineBegins) {
    const void* feed = std::memchr(text, '\n', std::min(share.size, span - 1));
    if (feed == nullptr) return;
    begin = static_cast<const char*>(feed) + 1;
  }
  // The last line that begins in the share ends at the first line feed from
  // its last byte on.
  std::size_t from = span - 1;
  for (std::size_t step = kLineRest;; step *= 2) {
    if (from < share.size) {
      const void* feed = std::memchr(share.text.get() + from, '\n', share.size - from);
      if (feed != nullptr) {
        share.end = static_cast<const char*>(feed) + 1;
        break;
      }
      from = share.size;
    }
    if (share.endOfFile != kNoEnd) {
      if (share.size <= static_cast<std::size_t>(begin - text)) return;
      share.text[share.size] = '\n';
      share.end = share.text.get() + share.size + 1;
      break;
    }
    readMore(share, file, step);
  }
  // Reading on may have moved the text.
  share.begin = share.text.get() + (begin - text);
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
  if (look_ == Look::kRows && entry.row != entry.column) {
    const char* const next = fieldEnd(p);
    if (next == p) return fault.fail(LineFault::kValue, p);
    p = next;
    return true;
  }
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

// Share s's lines, each entry to keep(entry), up to the first that does not
// read.
template <typename Keep>
void MarketData::parseLines(unsigned s, Keep& keep) {
  const ShareText& text = texts_[s];
  ShareFault& fault = *faults_[s];
  fault = ShareFault{};
  const char* p = text.begin;
  const char* const end = text.end;
  const bool coordinate = header_.format == MarketFormat::kCoordinate;
  const bool pattern = header_.field == MarketField::kPattern;
  while (p != end) {
    p = skipBlanks(p);
    if (*p == '\n') {
      ++p;
      continue;
    }
    MarketEntry entry;
    entry.at = text.at + static_cast<std::uint64_t>(p - text.text.get());
    fault.line = p;
    if (coordinate && !readCell(p, entry, fault)) return;
    if (!pattern && !readValue(p, end, entry, fault)) return;
    p = skipBlanks(p);
    if (*p != '\n') {
      fault.fail(LineFault::kEndOfLine, p);
      return;
    }
    ++p;
    keep(entry);
  }
}

void MarketData::parse(unsigned s) {
  EntryShare& share = (*shares_)[s];
  // Filled here and given back at the end: the shares lie side by side, and
  // a thread that wrote its own share's vectors or counts as it went would
  // slow its neighbours down.
  std::vector<MarketEntry> entries;
  entries.swap(share.entries);
  entries.clear();
  if (look_ == Look::kAll) {
    const auto keep = [&entries](const MarketEntry& entry) {
      // Field by field: the entry's fields were stored one at a time just
      // now, and a copy of it whole waits for those stores to reach the
      // cache.
      MarketEntry& placed = entries.emplace_back();
      placed.row = entry.row;
      placed.column = entry.column;
      placed.value = entry.value;
      placed.at = entry.at;
    };
    struct GiveBack {
      std::vector<MarketEntry>& from;
      EntryShare& to;
      ~GiveBack() {
        to.entries.swap(from);
        to.count = to.entries.size();
      }
    } giveBack{entries, share};
    parseLines(s, keep);
    return;
  }
  std::vector<RowChange> rowChanges;
  std::vector<std::uint32_t> onDiagonal;
  PairText pairs;
  rowChanges.swap(share.rowChanges);
  onDiagonal.swap(share.onDiagonal);
  std::swap(pairs, share.pairs);
  rowChanges.clear();
  onDiagonal.clear();
  pairs.size = 0;
  struct GiveBack {
    EntryShare& to;
    std::vector<MarketEntry>& entries;
    std::vector<RowChange>& rowChanges;
    std::vector<std::uint32_t>& onDiagonal;
    PairText& pairs;
    ~GiveBack() {
      to.entries.swap(entries);
      to.rowChanges.swap(rowChanges);
      to.onDiagonal.swap(onDiagonal);
      std::swap(to.pairs, pairs);
    }
  } giveBack{share, entries, rowChanges, onDiagonal, pairs};
  const bool writing = look_ == Look::kPairs;
  char* to = pairs.data.get();
  const char* room = to + pairs.capacity;
  ShareSummary found;
  std::uint64_t count = 0, zeros = 0;
  const auto keep = [&](const MarketEntry& e) {
    ++count;
    if (e.column < e.row) {
      const auto before = static_cast<std::uint32_t>(found.below);
      if (found.addBelow(e)) rowChanges.push_back({e.row, before});
      if (!writing) return;
      zeros += e.value == 0.0;
      if (static_cast<std::size_t>(room - to) < kPairBytes) {
        // Room for twice as much, or a share's worth of short lines.
        const std::size_t used = static_cast<std::size_t>(to - pairs.data.get());
        const std::size_t capacity =
            std::max<std::size_t>(2 * pairs.capacity, 64 * kPairBytes);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (used > 0) std::memcpy(grown.get(), pairs.data.get(), used);
        pairs.data = std::move(grown);
        pairs.capacity = capacity;
        to = pairs.data.get() + used;
        room = pairs.data.get() + capacity;
      }
      to = putPair(to, e.value, static_cast<std::int32_t>(e.column));
    } else if (e.column == e.row) {
      onDiagonal.push_back(static_cast<std::uint32_t>(entries.size()));
      entries.push_back(e);
    } else {
      ++found.above;
    }
  };
  parseLines(s, keep);
  pairs.size = writing ? static_cast<std::size_t>(to - pairs.data.get()) : 0;
  share.count = count;
  share.zeros = zeros;
  static_cast<ShareSummary&>(share) = found;
}

// Share s of the batch from `from`, where a line begins, read with part w's
// file and parsed.
void MarketData::readAndParse(std::uint64_t from, unsigned s, unsigned w) {
  const std::uint64_t size = std::max<std::size_t>(plan_.marketBatch, 1);
  readShare(from + size * s / shares(), from + size * (s + 1) / shares(), s == 0,
            texts_[s], *files_[w]);
  parse(s);
  (*shares_)[s].readBy = w;
  if (header_.format == MarketFormat::kCoordinate && look_ == Look::kAll)
    summarize((*shares_)[s]);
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
bool MarketData::parsed() {
  const std::uint64_t due = header_.entries;
  std::uint64_t first = done_;
  for (unsigned w = 0; w < shares(); ++w) {
    const ShareText& text = texts_[w];
    const auto atOf = [&text](const char* p) {
      return text.at + static_cast<std::uint64_t>(p - text.text.get());
    };
    EntryShare& share = (*shares_)[w];
    share.first = first;
    const ShareFault& fault = *faults_[w];
    const std::uint64_t held = share.count;
    if (first + held > due || (fault.what != LineFault::kNone && first + held == due)) {
      // One entry more than due: the first past them, read or not.
      // (A look at the rows, which keeps only some, has it from later.)
      const std::uint64_t at =
          first + held <= due ? atOf(fault.line)
          : share.entries.size() == share.count
              ? share.entries[static_cast<std::size_t>(due - first)].at
              : text.at;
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
  const auto place = [&](EntryShare& share) {
    if (share.entries.empty()) return summarize(share);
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
    summarize(share);
  };
  onParts([&](unsigned w) {
    for (unsigned s = w; s < shares(); s += parts()) place((*shares_)[s]);
  });
}

bool MarketData::pass(EntryStage& stage, Look look) {
  look_ = look;
  openParts();
  ++passes_;
  end_ = kNoEnd;
  done_ = 0;
  const std::uint64_t size = std::max<std::size_t>(plan_.marketBatch, 1);
  bool taking = false;  // a batch's entries wait for the stage
  // Each batch begins where the last line of the one before ended.
  for (std::uint64_t from = header_.dataAt;;) {
    const bool reading = from < end_;
    if (!reading && !taking) break;
    std::fill(unread_.begin(), unread_.end(), 0);
    nextShare_ = 0;
    const WorkCrew::Job job = [&](unsigned w) {
      if (taking) stage.take(*taking_, w, parts());
      if (!reading) return;
      if (crew_.size() == 0) return readAndParse(from, 0, 0);
      for (unsigned s = nextShare_++; s < shares(); s = nextShare_++) {
        // Memory that this thread cannot have leaves the share to the caller.
        try {
          readAndParse(from, s, w);
        } catch (const std::bad_alloc&) {
          unread_[s] = 1;
        }
      }
    };
    onParts(job);
    if (taking) {
      if (stage.stopped(fault_)) return false;
      for (const EntryShare& share : *taking_) done_ += share.count;
    }
    if (!reading) break;
    std::uint64_t next = from + size;
    for (unsigned s = 0; s < shares(); ++s) {
      if (unread_[s] != 0)
        readAndParse(from, s, 0);
      else if (crew_.size() > 0)
        onCrew_ += (*shares_)[s].count;
      const ShareText& text = texts_[s];
      end_ = std::min(end_, text.endOfFile);
      if (text.end != nullptr)
        next = std::max(next,
                        text.at + static_cast<std::uint64_t>(text.end - text.text.get()));
    }
    if (!parsed()) return false;
    if (header_.format == MarketFormat::kArray) placeCells();
    stage.prepare(*shares_);
    std::swap(shares_, taking_);
    taking = true;
    from = next;
  }
  if (done_ < header_.entries) {
    fault_ =
        Finding{Kind::kEntryCount, true, end_, textFewerEntries(done_, header_.entries)};
    return false;
  }
  return true;
}
