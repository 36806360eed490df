#include "matrix/decimal_double.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "matrix/characters.h"

// One multiply or divide rounds once only where doubles are rounded as they
// are stored (SSE2, not the x87 stack); the digits are read eight bytes at a
// time, the first in the lowest.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double at once");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bytes are read little-endian");

namespace {

struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Product;

inline Wide multiply(std::uint64_t a, std::uint64_t b) {
  const Product p = static_cast<Product>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}
#else
// Where there is no 128-bit type (the 32-bit builds): four products of halves.
inline Wide multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const std::uint64_t middle =
      (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}
#endif

// The powers of ten 10^q, kMinPower <= q <= kMaxPower, as
//   10^q = (high 2^64 + low + d) 2^binary,  2^127 <= high 2^64 + low < 2^128,
// truncated: 0 <= d < 1, and d = 0 where 5^q is a whole number of at most
// 128 bits (0 <= q <= 55).
constexpr int kMinPower = -326;  // below it no 19-digit number is a normal double
constexpr int kMaxPower = 308;   // above it every one overflows
constexpr int kPowers = kMaxPower - kMinPower + 1;
constexpr int kExactPowers = 55;    // 5^55 < 2^128 <= 5^56
constexpr int kExactHighs = 27;     // 5^27 < 2^64 <= 5^28: low = 0 up to it
constexpr int kInverseBits = 1000;  // 2^1000 / 5^326 still has over 128 bits

struct PowerTable {
  std::uint64_t high[kPowers];
  std::uint64_t low[kPowers];
  std::int16_t binary[kPowers];
};

// A natural number of up to 1024 bits, to compute the table with.
struct Big {
  static constexpr int kLimbs = 32;
  std::uint32_t limb[kLimbs] = {};  // the least significant first

  constexpr int bits() const {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limb[i] == 0) continue;
      int n = 32 * i;
      for (std::uint32_t v = limb[i]; v != 0; v >>= 1) ++n;
      return n;
    }
    return 0;
  }
  // Bits from..from + 31 as a number; those below bit 0 are 0.
  constexpr std::uint32_t bitsAt(int from) const {
    if (from <= -32) return 0;
    if (from < 0) return limb[0] << -from;
    const int i = from / 32, shift = from % 32;
    std::uint32_t v = limb[i] >> shift;
    if (shift != 0 && i + 1 < kLimbs) v |= limb[i + 1] << (32 - shift);
    return v;
  }
  constexpr void times5() {
    std::uint64_t carry = 0;
    for (std::uint32_t& l : limb) {
      const std::uint64_t v = std::uint64_t{l} * 5 + carry;
      l = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
  }
  // Rounded down, so that repeated divisions give floor(x / 5^n).
  constexpr void divide5() {
    std::uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      const std::uint64_t v = (rest << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(v / 5);
      rest = v % 5;
    }
  }
};

// Enters 10^q = number 2^scale: its top 128 bits, truncated.
constexpr void enter(PowerTable& table, int q, const Big& number, int scale) {
  const int from = number.bits() - 128;
  std::uint32_t word[4] = {};
  for (int j = 0; j < 4; ++j) word[j] = number.bitsAt(from + 32 * j);
  const int at = q - kMinPower;
  table.low[at] = std::uint64_t{word[1]} << 32 | word[0];
  table.high[at] = std::uint64_t{word[3]} << 32 | word[2];
  table.binary[at] = static_cast<std::int16_t>(from + scale);
}

// 10^q = 5^q 2^q; for q < 0, 5^q = floor(2^1000 / 5^-q) 2^-1000 truncated
// once more, floor(floor(x / 5) / 5) being floor(x / 25).
constexpr PowerTable makeTable() {
  PowerTable table{};
  Big power;
  power.limb[0] = 1;
  for (int q = 0; q <= kMaxPower; ++q, power.times5()) enter(table, q, power, q);
  Big inverse;
  inverse.limb[kInverseBits / 32] = 1u << (kInverseBits % 32);
  for (int q = -1; q >= kMinPower; --q) {
    inverse.divide5();
    enter(table, q, inverse, q - kInverseBits);
  }
  return table;
}

constexpr PowerTable kTable = makeTable();

constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kTens[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000};

constexpr int kMaxDigits = 19;  // 10^19 - 1 < 2^64
constexpr std::uint64_t kOnes = 0x0101010101010101u;

inline std::uint64_t eightBytes(const char* p) {
  std::uint64_t chunk;
  std::memcpy(&chunk, p, 8);
  return chunk;
}

// Of eight bytes less '0' each (digit values, where they are digits): the
// top bit of each byte that is not 0-9, which adding 0x76 sets in those from
// 10 to 0x7F. Correct up to the first such byte, which has had no borrow from
// below.
inline std::uint64_t otherMask(std::uint64_t d) {
  return (d | (d + 0x76 * kOnes)) & (0x80 * kOnes);
}

// Eight digit values (0-9), one a byte, the first the lowest, as a number:
// pairs of digits in bytes 0, 2, 4 and 6, then the pairs put together. A
// 32-bit build does it in halves, without 64-bit products.
#if UINTPTR_MAX > 0xFFFFFFFFu
inline std::uint64_t eightDigits(std::uint64_t d) {
  d = d * 10 + (d >> 8);
  const std::uint64_t pairs = 0x000000FF000000FFu;
  return ((d & pairs) * (100 + (1000000ull << 32)) +
          ((d >> 16) & pairs) * (1 + (10000ull << 32))) >>
         32;
}
#else
inline std::uint32_t fourDigits(std::uint32_t d) {
  d = d * 10 + (d >> 8);
  return (d & 0xFF) * 100 + ((d >> 16) & 0xFF);
}
inline std::uint64_t eightDigits(std::uint64_t d) {
  return fourDigits(static_cast<std::uint32_t>(d)) * 10000u +
         fourDigits(static_cast<std::uint32_t>(d >> 32));
}
#endif

// The first n (0-8) digit values of d as a number.
inline std::uint64_t firstDigits(std::uint64_t d, int n) {
  const int half = 32 - 4 * n;  // two shifts, as one of 64 is undefined
  return eightDigits(d << half << half);
}

// A number read: digits x 10^q, its sign, and the whitespace after it.
struct Decimal {
  std::uint64_t digits = 0;
  std::int64_t q = 0;
  bool negative = false;
  const char* end = nullptr;
};

// The common case in fixed work, with no loop and few branches: up to 6
// digits before the point and up to 15 after it (a 32-bit build: 7 and 15),
// found in the 24 bytes from the first digit, then whitespace; false for
// anything else.
constexpr std::ptrdiff_t kQuickReach = 25;  // a sign and 24 bytes

// What the quick reading found, when it takes it: digits before or after the
// point, at most kMaxDigits of them, then whitespace.
inline bool quickNumber(std::uint64_t digits, int before, int after, bool negative,
                        const char* end, Decimal& number) {
  if (before + after == 0 || before + after > kMaxDigits || !isSpace(*end)) return false;
  number.digits = digits;
  number.q = -after;
  number.negative = negative;
  number.end = end;
  return true;
}

#if UINTPTR_MAX > 0xFFFFFFFFu
inline bool quickScan(const char* first, Decimal& number) {
  // The first bytes are read both ways before the sign is known.
  const std::uint64_t start = eightBytes(first), next = eightBytes(first + 1);
  const bool negative = (start & 0xFF) == '-';
  const char* const p = first + negative;
  const std::uint64_t x = negative ? next : start;
  const std::uint64_t y = eightBytes(p + 8), z = eightBytes(p + 16);
  const std::uint64_t whole = x - '0' * kOnes;
  // Byte 7 counts as no digit: 7 digits or more before the point are left.
  const int before = __builtin_ctzll(otherMask(whole) | std::uint64_t{1} << 63) / 8;
  if (before == 7) return false;
  std::uint64_t digits = firstDigits(whole, before);
  const char* end = p + before;
  int after = 0;
  if (*end == '.') {
    // The 16 bytes after the point, from x, y and z.
    const int shift = 8 * (before + 1);
    const std::uint64_t high = ((x >> shift) | (y << (64 - shift))) - '0' * kOnes;
    const std::uint64_t low = ((y >> shift) | (z << (64 - shift))) - '0' * kOnes;
    const std::uint64_t highOther = otherMask(high), lowOther = otherMask(low);
    if ((highOther | lowOther) == 0) return false;  // 16 digits or more
    after = highOther != 0 ? __builtin_ctzll(highOther) / 8
                           : 8 + __builtin_ctzll(lowOther) / 8;
    const int tail = after > 8 ? after - 8 : 0;
    digits = digits * kTens[after] + firstDigits(high, after - tail) * kTens[tail] +
             firstDigits(low, tail);
    end += 1 + after;
  }
  return quickNumber(digits, before, after, negative, end, number);
}

#else
inline std::uint32_t fourBytes(const char* p) {
  std::uint32_t chunk;
  std::memcpy(&chunk, p, 4);
  return chunk;
}

// Words of 32 bits, each loaded where its digits start rather than shifted
// into place: a 32-bit build shifts 64-bit words in halves.
constexpr std::uint32_t kOnes32 = 0x01010101u;

inline std::uint32_t otherMask32(std::uint32_t d) {
  return (d | (d + 0x76 * kOnes32)) & (0x80 * kOnes32);
}

// The first n (0-4) digit values of d as a number.
inline std::uint32_t firstDigits32(std::uint32_t d, int n) {
  const int half = 16 - 4 * n;  // two shifts, as one of 32 is undefined
  return fourDigits(d << half << half);
}

// How many of a word's four digit values come before the first other byte,
// from the mask of those others (otherMask32); 4 when there is none.
inline int digitsIn(std::uint32_t other) {
  return other == 0 ? 4 : __builtin_ctz(other) / 8;
}

inline bool quickScan(const char* first, Decimal& number) {
  const bool negative = *first == '-';
  const char* const p = first + negative;
  const std::uint32_t w0 = fourBytes(p) - '0' * kOnes32;
  const std::uint32_t w1 = fourBytes(p + 4) - '0' * kOnes32;
  const std::uint32_t o0 = otherMask32(w0);
  int before = digitsIn(o0);
  std::uint32_t whole = firstDigits32(w0, before);
  if (o0 == 0) {
    const int more = digitsIn(otherMask32(w1));
    if (more == 4) return false;  // 8 digits or more before the point
    whole = whole * static_cast<std::uint32_t>(kTens[more]) + firstDigits32(w1, more);
    before += more;
  }
  const char* end = p + before;
  std::uint64_t digits = whole;
  int after = 0;
  if (*end == '.') {
    const char* const f = end + 1;
    const std::uint32_t d[4] = {
        fourBytes(f) - '0' * kOnes32, fourBytes(f + 4) - '0' * kOnes32,
        fourBytes(f + 8) - '0' * kOnes32, fourBytes(f + 12) - '0' * kOnes32};
    const std::uint32_t o[4] = {otherMask32(d[0]), otherMask32(d[1]), otherMask32(d[2]),
                                otherMask32(d[3])};
    if ((o[0] | o[1] | o[2] | o[3]) == 0) return false;  // 16 digits or more
    after = o[0] != 0   ? digitsIn(o[0])
            : o[1] != 0 ? 4 + digitsIn(o[1])
            : o[2] != 0 ? 8 + digitsIn(o[2])
                        : 12 + digitsIn(o[3]);
    // Each word's share of the digits, 0 to 4, and the words put together:
    // two numbers below 10^8, then one product of 32 x 32 bits.
    int n[4];
    for (int k = 0; k < 4; ++k) n[k] = std::min(std::max(after - 4 * k, 0), 4);
    const std::uint32_t high =
        firstDigits32(d[0], n[0]) * static_cast<std::uint32_t>(kTens[n[1]]) +
        firstDigits32(d[1], n[1]);
    const std::uint32_t low =
        firstDigits32(d[2], n[2]) * static_cast<std::uint32_t>(kTens[n[3]]) +
        firstDigits32(d[3], n[3]);
    const std::uint64_t fraction =
        std::uint64_t{high} * static_cast<std::uint32_t>(kTens[n[2] + n[3]]) + low;
    digits = digits * kTens[after] + fraction;
    end = f + after;
  }
  return quickNumber(digits, before, after, negative, end, number);
}
#endif

// Appends the digits at p to `digits`, counting them; null past kMaxDigits.
inline const char* takeDigits(const char* p, const char* last, std::uint64_t& digits,
                              int& count) {
  // Eight bytes at a time, the digits before the first other byte taken at
  // once: no branch for each digit, whose count changes from value to value.
  while (last - p >= 8) {
    const std::uint64_t d = eightBytes(p) - '0' * kOnes;
    const std::uint64_t other = otherMask(d);
    const int n = other == 0 ? 8 : __builtin_ctzll(other) / 8;
    count += n;
    if (count > kMaxDigits) return nullptr;
    digits = digits * static_cast<std::uint32_t>(kTens[n]) + firstDigits(d, n);
    p += n;
    if (n < 8) return p;
  }
  // Up to nine at a time in 32 bits, which a 32-bit build multiplies at once.
  std::uint32_t part = 0;
  int partDigits = 0;
  for (; p != last && isDigit(*p); ++p) {
    if (++count > kMaxDigits) return nullptr;
    part = part * 10 + static_cast<unsigned>(*p - '0');
    if (++partDigits == 9) {
      digits = digits * 1000000000 + part;
      part = 0;
      partDigits = 0;
    }
  }
  digits = digits * static_cast<std::uint32_t>(kTens[partDigits]) + part;
  return p;
}

// Every other number: the mantissa of any length, leading zeros not counted,
// an exponent, then whitespace (or, `whole`, the end of the text); false when
// there are more than kMaxDigits significant digits, or the text is not that.
inline bool generalScan(const char* first, const char* last, bool whole,
                        Decimal& number) {
  number = Decimal();
  number.negative = *first == '-';
  const char* p = first + number.negative;
  int count = 0;  // the significant digits, from the first that is not 0
  const char* const start = p;
  while (p != last && *p == '0') ++p;
  p = takeDigits(p, last, number.digits, count);
  if (p == nullptr) return false;
  bool digits = p != start;
  if (p != last && *p == '.') {
    const char* const fraction = ++p;
    if (count == 0)
      while (p != last && *p == '0') ++p;
    p = takeDigits(p, last, number.digits, count);
    if (p == nullptr) return false;
    digits = digits || p != fraction;
    number.q = -(p - fraction);
  }
  if (!digits) return false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool below = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    if (p == last || !isDigit(*p)) return false;
    int exponent = 0;  // held below 10^6, far past every power in the table
    for (; p != last && isDigit(*p); ++p)
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    number.q += below ? -exponent : exponent;
  }
  if (whole ? p != last : p == last || !isSpace(*p)) return false;
  number.end = p;
  return true;
}

// The double of sign `negative`, mantissa 2^52 <= m <= 2^53 (2^53 carried into
// the exponent) and biased exponent `biased`; false when it overflows.
inline bool compose(bool negative, std::uint64_t m, int biased, double& value) {
  if (m == std::uint64_t{1} << 53) {
    m >>= 1;
    ++biased;
  }
  if (biased >= 2047) return false;
  const std::uint64_t bits = std::uint64_t{negative} << 63 |
                             static_cast<std::uint64_t>(biased) << 52 |
                             (m & ((std::uint64_t{1} << 52) - 1));
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

// Why the product is exact. With W = w 2^s, 2^63 <= W < 2^64, and the table's
// 10^q = (T + d) 2^g, T = Th 2^64 + Tl:
//   w 10^q = W (T + d) 2^(g-s) = (H + e) 2^(g-s+64),   H = W Th,
//   0 <= e = W (Tl + d) / 2^64 < W < 2^64,   e = 0 only when Tl = d = 0.
// H >= 2^126: its top 54 bits Y are the mantissa and the rounding bit, and
// r = 73 or 74 bits are left below them, R = H mod 2^r. The value is
// Y 2^r + (R + e), e unknown. With the rounding bit set it rounds up, unless
// R + e = 0, a tie, which goes to the even mantissa; a carry out of R + e
// makes Y + 1, whose mantissa is that of the rounding up. With the rounding
// bit clear it rounds down unless R + e may reach 2^r, which takes
// R > 2^r - 2^64 (R's top 9 or 10 bits all ones). Only then is W Tl computed
// (closeProduct): H' = H + floor(W Tl / 2^64) and the 64 bits below, L, are
// read the same way with the error W d < 2^64 at L's scale (0 for
// 0 <= q <= 55). What is unclear even then, a product within 2^-126 of its
// size from a rounding boundary (exact halves written with q < 0 are), stays
// undecided.

// The second look, with W Tl; `biased` as in product.
__attribute__((noinline)) bool closeProduct(bool negative, std::uint64_t big, int q,
                                            Wide h, int biased, double& value) {
  const Wide l = multiply(big, kTable.low[q - kMinPower]);
  h.low += l.high;
  h.high += h.low < l.high;
  const int top = static_cast<int>(h.high >> 63);
  const std::uint64_t y = h.high >> (9 + top);
  const std::uint64_t restMask = (std::uint64_t{1} << (9 + top)) - 1;
  const std::uint64_t restHigh = h.high & restMask;
  const bool exact = q >= 0 && q <= kExactPowers;
  if ((y & 1) != 0) {
    const bool tie = exact && restHigh == 0 && h.low == 0 && l.low == 0;
    return compose(negative, (y >> 1) + (tie ? (y >> 1) & 1 : 1), biased + top, value);
  }
  if (!exact && restHigh == restMask && h.low == ~std::uint64_t{0} && l.low != 0)
    return false;
  return compose(negative, y >> 1, biased + top, value);
}

// w 10^q for 1 <= w < 10^19, kMinPower <= q <= kMaxPower; false when the
// product is too close to a rounding boundary, or the result not normal.
inline bool product(bool negative, std::uint64_t w, int q, double& value) {
  const int at = q - kMinPower;
  const int s = __builtin_clzll(w);
  const std::uint64_t big = w << s;
  const Wide h = multiply(big, kTable.high[at]);
  const int top = static_cast<int>(h.high >> 63);
  const int biased = 1213 + kTable.binary[at] - s;  // of Y's mantissa, with top
  if (biased + top < 1) return false;               // not a normal double
  const std::uint64_t y = h.high >> (9 + top);
  const std::uint64_t restMask = (std::uint64_t{1} << (9 + top)) - 1;
  const std::uint64_t restHigh = h.high & restMask;
  // One branch, taken as good as always: the rounding bit itself is as often
  // 0 as 1, and is worked out without one.
  const bool exactHigh = static_cast<unsigned>(q) <= kExactHighs;
  const std::uint64_t odd = y & 1;
  const std::uint64_t clear = (restHigh ^ restMask) | odd | (h.low == 0) | exactHigh;
  if (__builtin_expect(clear == 0, 0))
    return closeProduct(negative, big, q, h, biased, value);
  const std::uint64_t tie = exactHigh & (restHigh == 0) & (h.low == 0);
  const std::uint64_t up = odd & ~(tie & ~(y >> 1));
  return compose(negative, (y >> 1) + up, biased + top, value);
}

inline DecimalPath convert(const Decimal& number, double& value) {
  const std::uint64_t digits = number.digits;
  const std::int64_t q = number.q;
  if (digits == 0) {
    value = number.negative ? -0.0 : 0.0;
    return DecimalPath::kExact;
  }
  if (digits <= std::uint64_t{1} << 53 && q >= -22 && q <= 22) {
    const double sign = number.negative ? -1.0 : 1.0;  // either, as often
    const double d = static_cast<double>(static_cast<std::int64_t>(digits)) * sign;
    value = q < 0 ? d / kExactTens[-q] : d * kExactTens[q];
    return DecimalPath::kExact;
  }
  if (q < kMinPower || q > kMaxPower ||
      !product(number.negative, digits, static_cast<int>(q), value))
    return DecimalPath::kUndecided;
  return DecimalPath::kProduct;
}

// The general reading, apart, so that the quick one needs few registers.
__attribute__((noinline)) DecimalPath generalRead(const char* first, const char* last,
                                                  bool whole, double& value,
                                                  const char*& end) {
  Decimal number;
  if (!generalScan(first, last, whole, number)) return DecimalPath::kUndecided;
  const DecimalPath path = convert(number, value);
  if (path != DecimalPath::kUndecided) end = number.end;
  return path;
}

}  // namespace

DecimalPath readDecimal(const char* first, const char* last, double& value,
                        const char*& end) {
  Decimal number;
  if (last - first < kQuickReach || !quickScan(first, number))
    return generalRead(first, last, false, value, end);
  // convert sets `value` only when it decides.
  const DecimalPath path = convert(number, value);
  if (path != DecimalPath::kUndecided) end = number.end;
  return path;
}

DecimalPath readWholeDecimal(const char* first, const char* last, double& value) {
  const char* end = nullptr;
  if (first == last) return DecimalPath::kUndecided;
  return generalRead(first, last, true, value, end);
}
