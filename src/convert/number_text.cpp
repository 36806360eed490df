#include "convert/number_text.h"

#include <cstring>

namespace {

// A 128-bit number as two halves.
struct Wide {
  std::uint64_t high, low;
};

Wide multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
          (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

Wide add(Wide a, std::uint64_t b) {
  const std::uint64_t low = a.low + b;
  return {a.high + (low < b), low};
}

bool less(Wide a, Wide b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

// a >> shift, for 0 < shift < 64, when it fits in 64 bits.
std::uint64_t shiftDown(Wide a, int shift) {
  return (a.high << (64 - shift)) | (a.low >> shift);
}

// a << shift, for 0 < shift < 64.
Wide shiftUp(std::uint64_t a, int shift) { return {a >> (64 - shift), a << shift}; }

// Quotients by multiplication, exact for every 64-bit dividend.
std::uint64_t tenth(std::uint64_t a) {
  return multiply(a, 0xCCCCCCCCCCCCCCCDu).high >> 3;
}
std::uint64_t hundredMillionth(std::uint64_t a) {
  return multiply(a, 0xABCC77118461CEFDu).high >> 26;
}

constexpr std::uint64_t kTens[] = {1u,
                                   10u,
                                   100u,
                                   1000u,
                                   10000u,
                                   100000u,
                                   1000000u,
                                   10000000u,
                                   100000000u,
                                   1000000000u,
                                   10000000000u,
                                   100000000000u,
                                   1000000000000u,
                                   10000000000000u,
                                   100000000000000u,
                                   1000000000000000u,
                                   10000000000000000u,
                                   100000000000000000u,
                                   1000000000000000000u,
                                   10000000000000000000u};

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `digits` (below 10^18), ending at `end`; returns
// their first.
char* digitsBefore(char* end, std::uint64_t digits) {
  std::uint64_t high = digits;
  if (digits >= 100000000u) {
    high = hundredMillionth(digits);
    auto low = static_cast<std::uint32_t>(digits - high * 100000000u);
    for (int i = 0; i < 4; ++i, low /= 100) {
      end -= 2;
      std::memcpy(end, kPairs + 2 * (low % 100), 2);
    }
  }
  auto rest = static_cast<std::uint32_t>(high);
  for (; rest >= 100; rest /= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (rest % 100), 2);
  }
  if (rest >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * rest, 2);
  } else {
    *--end = static_cast<char>('0' + rest);
  }
  return end;
}

// digits x 10^exponent, as printf would with %f or %e, whichever is shorter
// (%f when they are as long), and without a sign.
char* layOut(char* to, const char* digits, int count, int exponent) {
  const int scientific = exponent + count - 1;
  const int magnitude = scientific < 0 ? -scientific : scientific;
  const int fixedBytes = exponent >= 0          ? count + exponent
                         : count + exponent > 0 ? count + 1
                                                : 2 - exponent;
  const int scientificBytes = count + (count > 1) + 2 + (magnitude >= 100 ? 3 : 2);
  const auto copy = [&to](const char* from, int bytes) {
    std::memcpy(to, from, static_cast<std::size_t>(bytes));
    to += bytes;
  };
  if (fixedBytes <= scientificBytes) {
    if (exponent >= 0) {
      copy(digits, count);
      for (int z = 0; z < exponent; ++z) *to++ = '0';
    } else if (count + exponent > 0) {
      const int point = count + exponent;
      copy(digits, point);
      *to++ = '.';
      copy(digits + point, count - point);
    } else {
      *to++ = '0';
      *to++ = '.';
      for (int z = 0; z < -exponent - count; ++z) *to++ = '0';
      copy(digits, count);
    }
    return to;
  }
  *to++ = digits[0];
  if (count > 1) {
    *to++ = '.';
    copy(digits + 1, count - 1);
  }
  *to++ = 'e';
  *to++ = scientific < 0 ? '-' : '+';
  if (magnitude >= 100) *to++ = static_cast<char>('0' + magnitude / 100);
  *to++ = static_cast<char>('0' + magnitude / 10 % 10);
  *to++ = static_cast<char>('0' + magnitude % 10);
  return to;
}

}  // namespace

// The value is m / 2^k exactly. The doubles nearest it are a unit of its
// last binary place away (half of one below a power of two), and every
// number closer to it than halfway reads back as it; halfway reads back as
// it when m is even. Scaled by 10^p, those numbers span 2 to 20 units, so
// the integers among them, the values that read back written with the
// point after the p-th decimal, are had exactly with one 64 x 64-bit
// product. Digits are dropped from their end while a number with one digit
// fewer is still among them; of those that remain, the nearest to the
// value is the shortest text, a tie going to the even one. The value lies
// halfway along their span (a third of the way, below a power of two), so
// the integer nearest it is always one of them.
char* putShortestInRange(char* to, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FFu;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0 || biased == 0x7FF) return nullptr;
  const int k = 1075 - static_cast<int>(biased);
  const bool closerBelow = fraction == 0 && biased > 1;
  // In units of 2^-shift: the value, and the reach below and above it.
  const int shift = k + (closerBelow ? 2 : 1);
  if (k < 0 || shift > 60) return nullptr;
  const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
  const bool halfwayReads = (m & 1) == 0;
  const std::uint64_t middle = m << (closerBelow ? 2 : 1);
  // 10^p >= 2^shift > 10^(p-1).
  const int p = (shift * 78913 + (1 << 18) - 1) >> 18;
  const std::uint64_t ten = kTens[p];
  const Wide scaled = multiply(middle, ten);
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  const std::uint64_t whole = shiftDown(scaled, shift);
  const std::uint64_t rest = scaled.low & mask;
  const Wide low{scaled.high - (scaled.low < ten), scaled.low - ten};
  const Wide high = closerBelow ? add(add(scaled, ten), ten) : add(scaled, ten);
  const bool lowExact = (low.low & mask) == 0, highExact = (high.low & mask) == 0;
  const std::uint64_t first = shiftDown(low, shift) + (!halfwayReads || !lowExact);
  const std::uint64_t last = shiftDown(high, shift) - (!halfwayReads && highExact);

  std::uint64_t below = first - 1, top = last, quotient = whole;
  int dropped = 0;
  for (;;) {
    const std::uint64_t nextTop = tenth(top), nextBelow = tenth(below);
    if (nextTop <= nextBelow) break;
    top = nextTop;
    below = nextBelow;
    quotient = tenth(quotient);
    ++dropped;
  }
  // Twice what was dropped, against the unit of the last digit kept.
  const std::uint64_t remainder = whole - quotient * kTens[dropped];
  const Wide dropped2 = shiftUp(remainder, shift);
  const Wide twice{(dropped2.high << 1) | ((dropped2.low | rest) >> 63),
                   (dropped2.low | rest) << 1};
  const Wide unit = shiftUp(kTens[dropped], shift);
  const std::uint64_t digits =
      quotient + (less(unit, twice) || (!less(twice, unit) && (quotient & 1) != 0));

  char text[20];
  char* const end = text + sizeof text;
  const char* const begin = digitsBefore(end, digits);
  if (bits >> 63) *to++ = '-';
  return layOut(to, begin, static_cast<int>(end - begin), dropped - p);
}
