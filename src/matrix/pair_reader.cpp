#include "matrix/pair_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "matrix/characters.h"
#include "work/work_crew.h"

// While the text holds plain numbers, the pairs are converted on a crew of
// threads, a batch of the file at a time:
//
//   take a batch -> cut it at whitespace -> count tokens -> trim to whole pairs
//        ^                                  (crew)                |
//        |                                                        v
//        +------ hand the batch before to the sink, then read the next batch
//                ahead, while the crew converts the pairs
//
// Each batch's pairs are converted into the room the sink gives for them and
// handed to it, which can then ask where any of their numbers began. A batch
// with anything else in it (a word, a fraction for a column, an overflow,
// half a pair, the end of the input) is not taken: its room is set back to
// zero and its text, with what was read ahead, is handed back to the
// scanner, whose extractions then go on as if no batch had been read.

namespace {

#if TRITABLE_TEXT_BY_SSE2
// A 32-bit x86 build takes 16 characters a step in SSE2 registers, where its
// own words hold 4.
bool endsInSpace(__m128i space) { return (_mm_movemask_epi8(space) & 0x8000) != 0; }

// The sums of the counts of each half of a register, a count a byte.
std::uint64_t total(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// The tokens of text that begins outside a token, 16 characters a step.
std::uint64_t tokensIn(const char* first, const char* last) {
  const char* p = first;
  std::uint64_t tokens = 0;
  const __m128i blank = _mm_set1_epi8(' '), belowTab = _mm_set1_epi8('\t' - 1),
                pastReturn = _mm_set1_epi8('\r' + 1);
  __m128i before = _mm_set1_epi8(-1);  // the character before the text is whitespace
  __m128i counts = _mm_setzero_si128();
  int steps = 0;
  for (; last - p >= 16; p += 16) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bytes from 0x80 on compare as negative: none is whitespace.
    const __m128i space = _mm_or_si128(
        _mm_cmpeq_epi8(text, blank),
        _mm_and_si128(_mm_cmpgt_epi8(text, belowTab), _mm_cmplt_epi8(text, pastReturn)));
    const __m128i spaceBefore =
        _mm_or_si128(_mm_slli_si128(space, 1), _mm_srli_si128(before, 15));
    counts = _mm_sub_epi8(counts, _mm_andnot_si128(space, spaceBefore));
    before = space;
    if (++steps == 255) {  // before a byte's count can overflow
      tokens += total(counts);
      counts = _mm_setzero_si128();
      steps = 0;
    }
  }
  tokens += total(counts);
  bool inToken = !endsInSpace(before);
  for (; p != last; ++p) {
    const bool space = isSpace(*p);
    tokens += !space && !inToken;
    inToken = !space;
  }
  return tokens;
}
#else
// The text is taken a machine word of characters at a time: wider words than
// the machine's cost more than they save (on 32-bit x86, three times as long).
using Word = std::uintptr_t;
constexpr int kWordBytes = sizeof(Word);
constexpr Word kEach = ~Word{0} / 0xFF;  // one in every byte
constexpr Word kHigh = 0x80 * kEach;

// A word of characters, the first in the lowest byte on any machine
// (compilers make this one load).
Word word(const unsigned char* p) {
  Word w = 0;
  for (int i = 0; i < kWordBytes; ++i) w |= Word{p[i]} << (8 * i);
  return w;
}

// The high bit of every byte of `w` that is whitespace. Each byte is reckoned
// on its own low seven bits, so no carry crosses into the next byte.
Word spaceBytes(Word w) {
  const Word low = w & ~kHigh;
  const Word blank = low ^ (0x20 * kEach);
  const Word isBlank = ~((blank + ~kHigh) | blank) & kHigh;
  const Word atLeastTab = low + (0x80 - '\t') * kEach;
  const Word pastReturn = low + (0x80 - '\r' - 1) * kEach;
  const Word isControl = atLeastTab & ~pastReturn & kHigh;
  return (isBlank | isControl) & ~w;
}

// The tokens of text that begins outside a token, a word of it a step.
std::uint64_t tokensIn(const char* first, const char* last) {
  constexpr int kLastByte = 8 * (kWordBytes - 1);
  const auto* p = reinterpret_cast<const unsigned char*>(first);
  const auto* const end = reinterpret_cast<const unsigned char*>(last);
  std::uint64_t tokens = 0;
  Word before = kHigh;  // the character before each byte is whitespace
  for (; end - p >= kWordBytes; p += kWordBytes) {
    const Word space = spaceBytes(word(p));
    const Word starts = ~space & (space << 8 | before >> kLastByte) & kHigh;
    tokens += static_cast<Word>((starts >> 7) * kEach) >> kLastByte;
    before = space;
  }
  bool inToken = (before >> (kLastByte + 7)) == 0;
  for (; p != end; ++p) {
    const bool space = isSpace(static_cast<char>(*p));
    tokens += !space && !inToken;
    inToken = !space;
  }
  return tokens;
}

#endif

// The start of token `index` (from 0) in text that begins outside a token.
const char* tokenStart(const char* p, const char* last, std::uint64_t index) {
  for (;; --index) {
    while (p != last && isSpace(*p)) ++p;
    if (index == 0 || p == last) return p;
    while (p != last && !isSpace(*p)) ++p;
  }
}

// One thread's share of a batch: whole tokens, the first of them number
// `first` in the batch.
struct TokenShare {
  const char* begin = nullptr;
  const char* end = nullptr;
  std::uint64_t tokens = 0;
  std::uint64_t first = 0;
  bool plain = true;
};

// A converted batch until the sink has it: its pairs, and its text and
// shares for the places of their numbers.
class Converted final : public NumberPlaces {
 public:
  std::uint64_t at(std::uint64_t number) const override;

  PairSpan span;
  std::vector<TokenShare> shares;
  const char* text = nullptr;
  std::uint64_t textAt = 0;  // the file offset of text[0]
  bool waiting = false;      // converted, and not yet handed to the sink
};

// The token of the batch's shares that is `number`: every one of them is a
// plain number.
std::uint64_t Converted::at(std::uint64_t number) const {
  for (const TokenShare& share : shares) {
    if (number < share.first + share.tokens) {
      const char* p = tokenStart(share.begin, share.end, number - share.first);
      return textAt + static_cast<std::uint64_t>(p - text);
    }
  }
  return textAt;
}

// The batches of one pairs section: `now` holds the batch at hand, `ahead`
// the text read behind it; each holds `capacity` bytes.
class Batches {
 public:
  Batches(NumberScanner& numbers, WorkCrew& crew, std::size_t capacity, char* now,
          char* ahead)
      : numbers_(numbers),
        crew_(crew),
        capacity_(capacity),
        now_(now),
        ahead_(ahead),
        shares_(crew.size()) {}

  // Converts whole batches of pairs for the sink; how many pairs they held.
  std::uint32_t read(PairSink& sink, std::uint32_t count);

 private:
  std::size_t cutAtWhitespace() const;
  bool countTokens(std::size_t cut, std::uint64_t& tokens);
  std::size_t trimToPairs(std::uint64_t use, std::uint64_t tokens, std::size_t cut);
  bool convert(const PairSink::Room& room, std::size_t stop);
  void hold(const PairSink::Room& room, std::uint32_t done, std::uint32_t pairs);
  void handToSink();
  std::uint32_t handOver(std::size_t from, std::size_t to, std::uint32_t done);

  NumberScanner& numbers_;
  WorkCrew& crew_;
  const std::size_t capacity_;
  char* now_;
  char* ahead_;
  std::size_t size_ = 0;       // bytes in now_
  std::size_t aheadSize_ = 0;  // bytes in ahead_
  std::uint64_t nowAt_ = 0;    // the file offset of now_[0]
  std::uint64_t aheadAt_ = 0;  // and of ahead_[0]
  std::vector<TokenShare> shares_;
  PairSink* sink_ = nullptr;
  Converted last_;  // the batch converted last
};

std::uint32_t Batches::read(PairSink& sink, std::uint32_t count) {
  sink_ = &sink;
  nowAt_ = numbers_.consumed();
  size_ = numbers_.take(now_, capacity_);
  for (std::uint32_t done = 0;;) {
    const std::size_t cut = cutAtWhitespace();
    std::uint64_t tokens = 0;
    if (cut == 0 || !countTokens(cut, tokens)) return handOver(0, size_, done);
    // Whole pairs only, and none beyond the last one due.
    std::uint64_t use = std::min<std::uint64_t>(tokens, 2 * std::uint64_t{count - done});
    use -= use % 2;
    if (use == 0) return handOver(0, size_, done);
    const std::size_t stop = trimToPairs(use, tokens, cut);
    const auto pairs = static_cast<std::uint32_t>(use / 2);
    const PairSink::Room room = sink.room(done, pairs);
    if (!convert(room, stop)) {
      // As the extractions would have left them up to where they stop.
      std::memset(room.values, 0, pairs * sizeof *room.values);
      std::memset(room.columns, 0, pairs * sizeof *room.columns);
      return handOver(0, stop, done);
    }
    hold(room, done, pairs);
    done += pairs;
    if (done == count) return handOver(stop, stop, done);
    std::swap(now_, ahead_);
    nowAt_ = aheadAt_;
    size_ = aheadSize_;
    aheadSize_ = 0;
  }
}

// The batch at hand, converted, waits to be handed to the sink while the
// crew converts the next one.
void Batches::hold(const PairSink::Room& room, std::uint32_t done, std::uint32_t pairs) {
  last_.span.first = done;
  last_.span.count = pairs;
  last_.span.values = room.values;
  last_.span.columns = room.columns;
  last_.span.places = &last_;
  last_.shares = shares_;
  last_.text = now_;
  last_.textAt = nowAt_;
  last_.waiting = true;
}

void Batches::handToSink() {
  if (!last_.waiting) return;
  last_.waiting = false;
  sink_->take(last_.span);
}

// The batch ends after its last whitespace, so that no token is cut; 0 when
// it has none.
std::size_t Batches::cutAtWhitespace() const {
  std::size_t cut = size_;
  while (cut > 0 && !isSpace(now_[cut - 1])) --cut;
  return cut;
}

// Shares the batch's first `cut` bytes among the crew, each share ending at
// whitespace, and counts their tokens; false when the crew failed.
bool Batches::countTokens(std::size_t cut, std::uint64_t& tokens) {
  const unsigned n = crew_.size();
  const char* const end = now_ + cut;
  for (unsigned w = 0; w < n; ++w) {
    const char* p = w == 0 ? now_ : now_ + cut / n * w;
    if (w > 0) {
      p = std::max<const char*>(p, shares_[w - 1].begin);
      while (p != end && !isSpace(*p)) ++p;
      shares_[w - 1].end = p;
    }
    shares_[w].begin = p;
    shares_[w].plain = true;
  }
  shares_[n - 1].end = end;
  const WorkCrew::Job counting = [this](unsigned w) {
    shares_[w].tokens = tokensIn(shares_[w].begin, shares_[w].end);
  };
  crew_.start(counting);
  if (!crew_.wait()) return false;
  tokens = 0;
  for (TokenShare& share : shares_) {
    share.first = tokens;
    tokens += share.tokens;
  }
  return true;
}

// Leaves the shares only the first `use` of the batch's tokens; where the
// batch's pairs end.
std::size_t Batches::trimToPairs(std::uint64_t use, std::uint64_t tokens,
                                 std::size_t cut) {
  if (use == tokens) return cut;
  std::size_t stop = cut;
  for (const TokenShare& share : shares_) {
    if (use < share.first + share.tokens) {
      stop = static_cast<std::size_t>(
          tokenStart(share.begin, share.end, use - share.first) - now_);
      break;
    }
  }
  for (TokenShare& share : shares_) {
    share.end = std::min<const char*>(share.end, now_ + stop);
    share.begin = std::min<const char*>(share.begin, now_ + stop);
    share.tokens = share.first >= use ? 0 : std::min(share.tokens, use - share.first);
  }
  return stop;
}

// Converts the shares' pairs into the room on the crew; meanwhile moves what
// follows the pairs to the front of ahead_ and reads the next text behind it.
// False unless every number was plain.
bool Batches::convert(const PairSink::Room& room, std::size_t stop) {
  const char* const textEnd = now_ + stop;
  const WorkCrew::Job converting = [&](unsigned w) {
    TokenShare& share = shares_[w];
    const char* p = share.begin;
    for (std::uint64_t t = share.first; t != share.first + share.tokens; ++t) {
      while (isSpace(*p)) ++p;
      const auto k = static_cast<std::size_t>(t / 2);
      p = t % 2 == 0 ? NumberScanner::plainDouble(p, textEnd, room.values[k])
                     : NumberScanner::plainInt32(p, textEnd, room.columns[k]);
      if (p == nullptr) {
        share.plain = false;
        return;
      }
    }
  };
  crew_.start(converting);
  const CrewWait waiting(crew_);
  // The batch before is in ahead_, which the text read ahead then takes.
  handToSink();
  aheadAt_ = nowAt_ + stop;
  aheadSize_ = size_ - stop;
  std::memmove(ahead_, now_ + stop, aheadSize_);
  aheadSize_ += numbers_.take(ahead_ + aheadSize_, capacity_ - aheadSize_);
  bool plain = crew_.wait();
  for (const TokenShare& share : shares_) plain = plain && share.plain;
  return plain;
}

// The extractions go on at `from` in the batch, up to `to`, then with the
// text read ahead.
std::uint32_t Batches::handOver(std::size_t from, std::size_t to, std::uint32_t done) {
  handToSink();
  numbers_.putBack({{now_ + from, to - from}, {ahead_, aheadSize_}});
  return done;
}

// The batches on `threads` threads, `batch` bytes of the file each; 0 when
// there is no memory or no thread for them.
std::uint32_t readBatches(NumberScanner& numbers, PairSink& sink, std::uint32_t count,
                          unsigned threads, std::size_t batch) {
  const std::size_t capacity = std::max<std::size_t>(batch, 1);
  std::unique_ptr<char[]> now(new (std::nothrow) char[capacity]);
  std::unique_ptr<char[]> ahead(new (std::nothrow) char[capacity]);
  if (!now || !ahead) return 0;
  WorkCrew crew(threads);
  if (crew.size() == 0) return 0;
  Batches batches(numbers, crew, capacity, now.get(), ahead.get());
  return batches.read(sink, count);
}

// The places of the one pair read last by the extractions.
class OnePair final : public NumberPlaces {
 public:
  std::uint64_t at(std::uint64_t number) const override {
    return number % 2 == 0 ? value : column;
  }
  std::uint64_t value = 0, column = 0;
};

class ArraySink final : public PairSink {
 public:
  ArraySink(double* values, std::int32_t* columns) : values_(values), columns_(columns) {}
  Room room(std::uint32_t first, std::uint32_t) override {
    return {values_ + first, columns_ + first};
  }
  void take(const PairSpan& pairs) override { held_ = pairs.first + pairs.count; }
  // The pairs from the first on that the file holds, or the value of.
  std::uint32_t held() const { return held_; }

 private:
  double* values_;
  std::int32_t* columns_;
  std::uint32_t held_ = 0;
};

}  // namespace

PairsRead readPairs(NumberScanner& numbers, PairSink& sink, std::uint32_t count,
                    const WorkPlan& plan) {
  PairsRead read;
  std::uint32_t k = 0;
  if (plan.threads > 1 && count >= plan.minPairs && count > 0 && numbers.good())
    k = readBatches(numbers, sink, count, plan.threads, plan.readBatch);
  read.batched = k;
  OnePair places;
  PairSpan span;
  span.count = 1;
  span.places = &places;
  for (; k < count && numbers.numberFollows(); ++k) {
    const PairSink::Room room = sink.room(k, 1);
    numbers >> room.values[0];
    places.value = numbers.lastStart();
    span.lastUnderflowed = numbers.lastUnderflowed();
    span.lastHasColumn = numbers.numberFollows();
    if (span.lastHasColumn) {
      numbers >> room.columns[0];
      places.column = numbers.lastStart();
    } else {
      room.columns[0] = 0;
    }
    if (numbers.failed()) {
      read.failedNumber = 2 * std::uint64_t{k} + (span.lastHasColumn ? 1 : 0);
      break;
    }
    span.first = k;
    span.values = room.values;
    span.columns = room.columns;
    sink.take(span);
  }
  return read;
}

PairsRead readPairs(NumberScanner& numbers, double* values, std::int32_t* columns,
                    std::uint32_t count, const WorkPlan& plan) {
  ArraySink sink(values, columns);
  const PairsRead read = readPairs(numbers, sink, count, plan);
  // Only now, and only where the input ran out: a file that claims more pairs
  // than it holds takes memory for what it holds, and one refused for a
  // number that does not read takes none for the rest. The column of a value
  // alone is already 0.
  if (!numbers.failed()) {
    std::fill(values + sink.held(), values + count, 0.0);
    std::fill(columns + sink.held(), columns + count, 0);
  }
  return read;
}
