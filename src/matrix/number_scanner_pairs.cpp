#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "matrix/number_scanner.h"
#include "work/work_crew.h"

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
std::uint64_t countTokens(const char* first, const char* last) {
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
struct Share {
  const char* begin = nullptr;
  const char* end = nullptr;
  std::uint64_t tokens = 0;
  std::uint64_t first = 0;
  bool plain = true;
};

}  // namespace

// Each round takes the text in `now` up to its last whitespace, a whole number
// of pairs of it, while the next text is read into `ahead` behind the tokens
// left over. The extractions take over at a batch's start whenever the batch
// cannot be taken whole, with the text read ahead still to come.
std::uint32_t NumberScanner::readPairs(double* values, std::int32_t* columns,
                                       std::uint32_t count, unsigned threads,
                                       std::size_t batch) {
  if (threads < 2 || count == 0 || !in_.good() || pendingSize_ > 0) return 0;
  const std::size_t capacity = std::max(batch, blockSize_);
  std::unique_ptr<char[]> first(new (std::nothrow) char[capacity]);
  std::unique_ptr<char[]> second(new (std::nothrow) char[capacity]);
  if (!first || !second) return 0;
  WorkCrew crew(threads);
  if (crew.size() == 0) return 0;

  // The block's unread text comes first.
  char* now = first.get();
  char* ahead = second.get();
  std::size_t size = static_cast<std::size_t>(end_ - next_);
  if (size > 0) std::memcpy(now, next_, size);
  if (size < capacity && !drained_) {
    std::size_t got = 0;
    if (read(now + size, capacity - size, got)) size += got;
  }
  block_ = std::move(first);
  spare_ = std::move(second);
  blockSize_ = capacity;

  std::vector<Share> shares(crew.size());
  const WorkCrew::Job counting = [&](unsigned w) {
    shares[w].tokens = countTokens(shares[w].begin, shares[w].end);
  };
  std::uint32_t done = 0;         // pairs read before the batch
  const char* textEnd = nullptr;  // the batch's end, just after whitespace
  const WorkCrew::Job converting = [&](unsigned w) {
    Share& share = shares[w];
    const char* p = share.begin;
    for (std::uint64_t t = share.first; t != share.first + share.tokens; ++t) {
      while (isSpace(*p)) ++p;
      const std::size_t k = done + static_cast<std::size_t>(t / 2);
      p = t % 2 == 0 ? plainDouble(p, textEnd, values[k])
                     : plainInt32(p, textEnd, columns[k]);
      if (p == nullptr) {
        share.plain = false;
        return;
      }
    }
  };

  // The extractions go on at `from` in `now`, up to `to`, then with `ahead`.
  auto handOver = [&](std::size_t from, std::size_t to, std::size_t aheadSize) {
    if (now != block_.get()) block_.swap(spare_);
    base_ = now;
    next_ = tokenStart_ = now + from;
    end_ = now + to;
    pending_ = ahead;
    pendingSize_ = aheadSize;
    if (aheadSize == 0) spare_.reset();
    return done;
  };

  for (;;) {
    std::size_t cut = size;
    while (cut > 0 && !isSpace(now[cut - 1])) --cut;
    if (cut == 0) return handOver(0, size, 0);

    // Shares end at whitespace, so that no token is split.
    const unsigned n = crew.size();
    const char* const end = textEnd = now + cut;
    for (unsigned w = 0; w < n; ++w) {
      const char* p = w == 0 ? now : now + cut / n * w;
      if (w > 0) {
        p = std::max<const char*>(p, shares[w - 1].begin);
        while (p != end && !isSpace(*p)) ++p;
      }
      shares[w].begin = p;
      if (w > 0) shares[w - 1].end = p;
      shares[w].plain = true;
    }
    shares[n - 1].end = end;
    crew.start(counting);
    if (!crew.wait()) return handOver(0, size, 0);
    std::uint64_t tokens = 0;
    for (Share& share : shares) {
      share.first = tokens;
      tokens += share.tokens;
    }

    // Whole pairs only, and none beyond the last one due.
    std::uint64_t use = std::min<std::uint64_t>(tokens, 2 * std::uint64_t{count - done});
    use -= use % 2;
    if (use == 0) return handOver(0, size, 0);
    std::size_t stop = cut;
    if (use < tokens) {
      for (Share& share : shares) {
        if (use < share.first + share.tokens) {
          stop = static_cast<std::size_t>(
              tokenStart(share.begin, share.end, use - share.first) - now);
          break;
        }
      }
      for (Share& share : shares) {
        share.end = std::min<const char*>(share.end, now + stop);
        share.begin = std::min<const char*>(share.begin, now + stop);
        share.tokens = share.first >= use ? 0 : std::min(share.tokens, use - share.first);
      }
    }

    crew.start(converting);
    // Meanwhile: the tokens left over, then the next text.
    std::size_t aheadSize = size - stop;
    std::memmove(ahead, now + stop, aheadSize);
    if (aheadSize < capacity && !drained_) {
      std::size_t got = 0;
      if (read(ahead + aheadSize, capacity - aheadSize, got)) aheadSize += got;
    }
    bool plain = crew.wait();
    for (const Share& share : shares) plain = plain && share.plain;
    const auto pairs = static_cast<std::uint32_t>(use / 2);
    if (!plain) {
      std::memset(values + done, 0, pairs * sizeof *values);
      std::memset(columns + done, 0, pairs * sizeof *columns);
      return handOver(0, stop, aheadSize);
    }
    done += pairs;
    if (done == count) return handOver(stop, stop, aheadSize);
    std::swap(now, ahead);
    size = aheadSize;
  }
}
