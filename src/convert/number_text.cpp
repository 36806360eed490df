#include "convert/number_text.h"

#include <cstring>

#ifndef __SIZEOF_INT128__
#if !defined(__i386__) || !defined(__SSE2__)
#error "a build without 128-bit integers is taken to be 32-bit x86 with SSE2"
#endif
#include <emmintrin.h>
#endif

namespace {

// Characters in the bytes of a 64-bit word, the first in the lowest, as
// shifts and masks see them; stored in that order.
using Lanes = std::uint64_t;

// A number below 10^17: its 17th digit and two pieces of eight.
struct Pieces {
  std::uint32_t top, middle, low;
};

// What 64-bit arithmetic costs decides how these are done: a 64-bit build
// has 128-bit products and 64-bit products and quotients by constants in
// single instructions; a 32-bit build (x86 with SSE2, as the Windows one
// is) makes them in SSE2 registers, and divides by the processor's
// division of 64 bits by 32.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Wide;

// A 64-bit number as the arithmetic below takes it.
using Word = std::uint64_t;
Word word(std::uint64_t x) { return x; }
std::uint64_t number(Word w) { return w; }

// The high and the low 64 bits of a 128-bit product.
struct Product {
  Word high, low;
};

Product multiply(Word a, Word b) {
  const Wide p = Wide{a} * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

// Each piece by one product from the number: side by side, not one after
// the other.
Pieces piecesOf(std::uint64_t digits) {
  const std::uint64_t high = digits / 100000000u;
  const auto top = static_cast<std::uint32_t>(digits / 10000000000000000u);
  return {top, static_cast<std::uint32_t>(high) - top * 100000000u,
          static_cast<std::uint32_t>(digits - high * 100000000u)};
}

// The eight decimal digits of x < 10^8, a byte each: divisions within the
// bytes of one 64-bit word, x / 10^4 in its halves, then / 100 as x 10486 /
// 2^20 in each half, then / 10 as x 103 / 2^10 in each quarter, exact for
// these x. Each quotient q and remainder r of a division by d are put side
// by side as q + r x 2^b = x x 2^b - q x (d x 2^b - 1), one product.
Lanes eightDigits(std::uint32_t x) {
  const std::uint32_t high = x / 10000;
  const Lanes halves = (Lanes{x} << 32) - high * ((Lanes{10000} << 32) - 1);
  const Lanes hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Fu;
  const Lanes pairs = (halves << 16) - hundreds * ((100 << 16) - 1);
  const Lanes tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
  return (pairs << 8) - tens * ((10 << 8) - 1);
}
#else
// In 32 bits each 64-bit addition, shift or mask takes two to five
// instructions on a pair of registers, and the pairs do not stay in the
// few there are: here they are done in the low half of an SSE2 register,
// one instruction each.
struct Word {
  __m128i v;
};
// Neither way through memory: a read of two stores, or of a part of one,
// can wait for them.
Word word(std::uint64_t x) {
  return {_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(x)),
                             _mm_cvtsi32_si128(static_cast<int>(x >> 32)))};
}
std::uint64_t number(Word w) {
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(w.v)) |
         std::uint64_t{
             static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_epi64(w.v, 32)))}
             << 32;
}
Word operator+(Word a, Word b) { return {_mm_add_epi64(a.v, b.v)}; }
Word operator-(Word a, Word b) { return {_mm_sub_epi64(a.v, b.v)}; }
Word operator-(Word a) { return {_mm_sub_epi64(_mm_setzero_si128(), a.v)}; }
Word operator&(Word a, Word b) { return {_mm_and_si128(a.v, b.v)}; }
Word operator|(Word a, Word b) { return {_mm_or_si128(a.v, b.v)}; }
Word operator^(Word a, Word b) { return {_mm_xor_si128(a.v, b.v)}; }
Word operator<<(Word a, int n) { return {_mm_slli_epi64(a.v, n)}; }
Word operator>>(Word a, int n) { return {_mm_srli_epi64(a.v, n)}; }

struct Product {
  Word high, low;
};

// From 32-bit halves, the four products two at a time: a0 b0 and a1 b1,
// then a0 b1 and a1 b0.
Product multiply(Word a, Word b) {
  const __m128i as = _mm_shuffle_epi32(a.v, _MM_SHUFFLE(1, 1, 0, 0));
  const __m128i outer =
      _mm_mul_epu32(as, _mm_shuffle_epi32(b.v, _MM_SHUFFLE(1, 1, 0, 0)));
  const __m128i inner =
      _mm_mul_epu32(as, _mm_shuffle_epi32(b.v, _MM_SHUFFLE(0, 0, 1, 1)));
  const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);
  const __m128i innerLow = _mm_and_si128(inner, low32),
                innerHigh = _mm_srli_epi64(inner, 32);
  const __m128i middle = _mm_add_epi64(_mm_add_epi64(_mm_srli_epi64(outer, 32), innerLow),
                                       _mm_unpackhi_epi64(innerLow, innerLow));
  const __m128i high =
      _mm_add_epi64(_mm_add_epi64(_mm_unpackhi_epi64(outer, outer), innerHigh),
                    _mm_add_epi64(_mm_unpackhi_epi64(innerHigh, innerHigh),
                                  _mm_srli_epi64(middle, 32)));
  return {{high},
          {_mm_or_si128(_mm_slli_epi64(middle, 32), _mm_and_si128(outer, low32))}};
}

// The pieces of digits made 17 digits long, ten times over when it has 16
// (10^15 <= digits < 10^17): one division by 10^8, or by 10^7, whose
// quotient, below 10^9, fits in the 32 bits that x86's divl gives; the rest
// in 32 bits.
Pieces piecesOf(std::uint64_t digits, std::uint32_t sixteen) {
  const std::uint32_t divisor = 100000000u - 90000000u * sixteen;
  std::uint32_t high, low;
  __asm__("divl %4"
          : "=a"(high), "=d"(low)
          : "a"(static_cast<std::uint32_t>(digits)),
            "d"(static_cast<std::uint32_t>(digits >> 32)), "rm"(divisor));
  const std::uint32_t top = high / 100000000u;
  return {top, high - top * 100000000u, low + (low * 9 & (0u - sixteen))};
}

#endif

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
void store(char* to, Lanes lanes) {
  lanes = __builtin_bswap64(lanes);
  std::memcpy(to, &lanes, sizeof lanes);
}
#else
void store(char* to, Lanes lanes) { std::memcpy(to, &lanes, sizeof lanes); }
#endif

// The value m / 2^k (m of 53 bits) scaled by 10^p, where 10^(p-1) < 2^k <=
// 10^p, is m x factor / 2^kPoint: factor = 5^p x 2^(kPoint - k + p), an
// integer of 61 to 64 bits. One unit of m spans 1 to 10 units of it.
// Scaled by 10^(p-1) it is m x tenth / 2^kPoint, tenth = factor / 10 an
// integer too while p >= 1 (k >= kLeastK), and a quarter of it an integer
// while k - p <= kPoint - 3 (k <= kMostK).
constexpr int kPoint = 60;
constexpr int kLeastK = 1, kMostK = 82;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kPoint) - 1;
constexpr std::uint64_t kHalf = std::uint64_t{1} << (kPoint - 1);

struct Scale {
  std::uint64_t factor, tenth;
  int p;
};

struct Scales {
  Scale of[kMostK + 1];
};

constexpr Scales makeScales() {
  Scales scales{};
  for (int k = kLeastK; k <= kMostK; ++k) {
    // ceil(k log10 2), exact for these k.
    const int p = (k * 78913 + (1 << 18) - 1) >> 18;
    std::uint64_t factor = 1;
    for (int i = 0; i < p; ++i) factor *= 5;
    factor <<= kPoint - k + p;
    scales.of[k] = {factor, factor / 10, p};
  }
  return scales;
}

constexpr Scales kScales = makeScales();

// A scaled value: whole + fraction / 2^kPoint.
struct Scaled {
  Word whole, fraction;
};

Scaled scale(Word m, Word factor) {
  const Product p = multiply(m, factor);
  return {(p.high << (64 - kPoint)) | (p.low >> kPoint), p.low & word(kFractionMask)};
}

Word tenTimes(Word w) { return (w << 3) + (w << 1); }

// Ten times a scaled value: factor is ten times tenth, so this is the value
// scaled by 10^p without a second wide product. The fraction is below
// 2^kPoint, ten of it below 2^64.
Scaled timesTen(Scaled v) {
  const Word fraction = tenTimes(v.fraction);
  return {tenTimes(v.whole) + (fraction >> kPoint), fraction & word(kFractionMask)};
}

// The integer nearest, a tie going to the even one.
Word nearest(Scaled v) {
  return v.whole + ((v.fraction + word(kHalf - 1) + (v.whole & word(1))) >> kPoint);
}

// The digits of a shortest text, and the power of ten that scales them:
// the value is digits x 10^-p.
struct Decimal {
  std::uint64_t digits;
  int p;
};

// The shortest decimal that reads back as m / 2^k, m of 53 bits with the
// top one set but not only that one, kLeastK <= k <= kMostK.
//
// Every number closer to the value than halfway to its neighbours, a unit
// of m away, reads back as it (halfway too when m is even, but halfway has
// k + 1 binary places, more than the p decimal places of any number here,
// so it is never one of them). Scaled
// by 10^p, those numbers span t = 10^p / 2^k units (1 < t < 10), the value
// in the middle. As t < 10, at most one multiple of ten lies among them: it
// is the one shortest text when there is one. Scaled by 10^(p-1), they
// span less than one unit, so it is the integer below the value when they
// reach down to it, or the one above when they reach up to it. Otherwise
// the integers among them are all as long, and the nearest to the value,
// within half a unit of it, is among them.
//
// Every choice is made by arithmetic, not branches: which way it goes
// changes from value to value.
Decimal shortest(Word m, int k) {
  const Scale& s = kScales.of[k];
  const Word tenth = word(s.tenth);
  const Scaled tenths = scale(m, tenth);
  const Word reach = tenth >> 1;
  // Down to the integer below when reach - fraction >= 0 (both are below
  // 2^62, so that the top bit of the difference is its sign), up to the one
  // above when fraction + reach >= 2^kPoint.
  const Word down = word(1) - ((reach - tenths.fraction) >> 63);
  const Word up = (tenths.fraction + reach) >> kPoint;
  const Word ten = tenTimes(tenths.whole + up);
  const Word near = nearest(timesTen(tenths));
  return {number(near ^ ((near ^ ten) & -(down | up))), s.p};
}

// The numbers that read back as a power of two, scaled: the integers
// from `first` to `last`.
struct Span {
  Word first, last;
};

// A unit of m is `unit` / 2^kPoint scaled; below the power of two the
// double is half as far as above it, and the bounds, halfway, are never
// numbers here, as they have k + 1 and k + 2 binary places.
Span readingBack(Scaled v, Word unit) {
  const Word upper = v.fraction + (unit >> 1);
  const Word lower = v.fraction + word(std::uint64_t{8} << kPoint) - (unit >> 2);
  // The lower bound is never an integer: the first integer is above it.
  return {v.whole - word(7) + (lower >> kPoint), v.whole + (upper >> kPoint)};
}

// The same for m = 2^52, 2^(52-k): the numbers that read back span 3t / 4
// units, the value a third of the way. At most one multiple of ten still
// lies among them, the shortest; otherwise the nearest integer among them,
// which is the first of them when the one nearest the value is below them.
// There is always an integer among them: for k <= 75, m x 10^p / 2^k is
// itself one, and the spans of the powers of two below 2^-23 hold one
// too (the tests try every one).
Decimal shortestOfPowerOfTwo(int k) {
  const Scale& s = kScales.of[k];
  const Word m = word(std::uint64_t{1} << 52), tenth = word(s.tenth),
             factor = word(s.factor);
  const Span tens = readingBack(scale(m, tenth), tenth);
  const std::uint64_t last = number(tens.last);
  if (number(tens.first) <= last) return {last * 10, s.p};
  const Scaled v = scale(m, factor);
  const std::uint64_t near = number(nearest(v)),
                      first = number(readingBack(v, factor).first);
  return {near < first ? first : near, s.p};
}

constexpr Lanes kZeros = 0x3030303030303030u;  // '0' in every byte

// The decimal digits of a number from 10^15 up to below 10^17, without a
// leading zero, followed by '0's; how many there are, and how many to the
// last that is not a zero. storeText() stores the first 17 characters,
// storeWithPoint() them with a point. A 64-bit build holds them in words;
// in a 32-bit one, the words' shifts take several instructions each and
// the words do not stay in registers, so they are made and moved in SSE2
// registers instead.
#ifdef __SIZEOF_INT128__
constexpr Lanes kPoints = 0x2E2E2E2E2E2E2E2Eu;  // '.'

struct DigitText {
  Lanes word[3];
  int all, count;
};

DigitText digitText(std::uint64_t digits) {
  const Pieces pieces = piecesOf(digits);
  const Lanes middle = eightDigits(pieces.middle), low = eightDigits(pieces.low);
  // The last digit is in the highest byte. Below 10^16, 10^15 <= digits
  // puts one that is not a zero among the middle digits.
  const int zeros = low != 0      ? __builtin_clzll(low) / 8
                    : middle != 0 ? 8 + __builtin_clzll(middle) / 8
                                  : 16;
  const Lanes m = middle | kZeros, l = low | kZeros;
  // 16 or 17 digits, by arithmetic rather than a branch: which it is
  // changes from value to value.
  const int seventeen = static_cast<int>((pieces.top + 15) >> 4);  // top <= 9
  const int shift = 8 * seventeen;
  const Lanes top = (pieces.top | kZeros) & (0xFFu & -Lanes(seventeen));
  return {{(m << shift) | top, (l << shift) | (m >> 56 & -Lanes(seventeen)),
           (kZeros << shift) | (l >> 56 & -Lanes(seventeen))},
          16 + seventeen,
          16 + seventeen - zeros};
}

void storeText(char* to, const DigitText& text) {
  store(to, text.word[0]);
  store(to + 8, text.word[1]);
  to[16] = static_cast<char>(text.word[2] & 0xFF);
}

// The text at `to`, with a point put before its character `at`, 0 < at <=
// 16: the characters from there on move up one.
void storeWithPoint(char* to, const DigitText& digitText, int at) {
  const Lanes(&text)[3] = digitText.word;
  const Lanes moved1 = text[1] << 8 | text[0] >> 56,
              moved2 = text[2] << 8 | text[1] >> 56;
  const int byte = 8 * (at % 8);
  const Lanes before = (Lanes{1} << byte) - 1, upTo = before << 8 | 0xFFu;
  const auto pointIn = [before, upTo](Lanes word, Lanes moved) {
    return (word & before) | (kPoints & upTo & ~before) | (moved & ~upTo);
  };
  if (at < 8) {
    store(to, pointIn(text[0], text[0] << 8));
    store(to + 8, moved1);
    store(to + 16, moved2);
  } else if (at < 16) {
    store(to, text[0]);
    store(to + 8, pointIn(text[1], moved1));
    store(to + 16, moved2);
  } else {
    store(to, text[0]);
    store(to + 8, text[1]);
    store(to + 16, pointIn(text[2], moved2));
  }
}
#else
struct DigitText {
  __m128i first, rest;  // characters 0 to 15 and 1 to 16
  int all, count;
};

// The sixteen digits of two numbers below 10^8, a byte each: divided by
// 10^4 in 32-bit lanes, then by 100 and by 10 in 16-bit ones, each
// quotient by a product and a shift (exact for these numbers).
__m128i lowDigits(std::uint32_t high, std::uint32_t low) {
  const __m128i x = _mm_set_epi32(0, static_cast<int>(low), 0, static_cast<int>(high));
  // 0xD1B71759 = ceil(2^45 / 10^4).
  const __m128i quarters =
      _mm_srli_epi64(_mm_mul_epu32(x, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i rests = _mm_sub_epi32(x, _mm_mul_epu32(quarters, _mm_set1_epi32(10000)));
  // The four quarters side by side, in the order of their digits.
  const __m128i fours = _mm_shuffle_epi32(
      _mm_or_si128(quarters, _mm_slli_epi64(rests, 16)), _MM_SHUFFLE(3, 1, 2, 0));
  // / 100 as x 5243 / 2^19, / 10 as x 6554 / 2^16.
  const __m128i hundreds =
      _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);
  const __m128i pairs = _mm_unpacklo_epi16(
      hundreds, _mm_sub_epi16(fours, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100))));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  return _mm_or_si128(tens, _mm_slli_epi16(ones, 8));
}

// Sixteen digits are made as seventeen, the number ten times over, which
// puts the '0' after them: 16 or 17 digits without a shift by either.
DigitText digitText(std::uint64_t digits) {
  // By arithmetic rather than a branch: which it is changes from value to
  // value.
  const auto sixteen = static_cast<std::uint32_t>(digits < 10000000000000000u);
  const Pieces pieces = piecesOf(digits, sixteen);
  const __m128i sixteenDigits = lowDigits(pieces.middle, pieces.low);
  // A bit for each digit that is a zero; the top one is not.
  const auto zeros = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(sixteenDigits, _mm_setzero_si128())));
  const __m128i rest = _mm_or_si128(sixteenDigits, _mm_set1_epi8('0'));
  return {_mm_or_si128(_mm_slli_si128(rest, 1),
                       _mm_cvtsi32_si128(static_cast<int>(pieces.top + '0'))),
          rest, 17 - static_cast<int>(sixteen), 17 - __builtin_clz(~(zeros << 16))};
}

void store(char* to, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}

void storeText(char* to, const DigitText& text) {
  store(to + 1, text.rest);
  store(to, text.first);
}

// From kBefore + 16 - at: a byte of ones for each character before `at`.
constexpr unsigned char kBefore[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The text at `to`, with a point put before its character `at`, 0 < at <=
// 16: the characters from there on stored one further, those before it
// over them, then the point; stores only, none read back.
void storeWithPoint(char* to, const DigitText& text, int at) {
  store(to + 2, text.rest);
  const __m128i before =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBefore + 16 - at));
  store(to, _mm_or_si128(_mm_and_si128(before, text.first),
                         _mm_andnot_si128(before, _mm_slli_si128(text.first, 1))));
  to[at] = '.';
}
#endif

// digits x 10^-p, as printf would with %f or %e, whichever is shorter (%f
// when they are as long), and without a sign, written in whole words from
// `to` on: 24 bytes at most. For values from 2^-30 to below 2^52, the
// integers have at most 16 digits, a number below 1 given with %f at most
// three zeros after the point (with four, %e is shorter), and %e's
// exponents one or two digits.
char* layOut(char* to, std::uint64_t digits, int p) {
  const DigitText text = digitText(digits);
  const int count = text.count;
  // The digits before the point; %e's exponent is point - 1.
  const int point = text.all - p;
  if (point > 0 && point < count) {
    storeWithPoint(to, text, point);
    return to + count + 1;
  }
  const int scientificBytes = count + (count > 1) + 4;
  if (point >= count && point <= scientificBytes) {
    // An integer: the zeros after the digits are the number's own.
    storeText(to, text);
    return to + point;
  }
  if (point <= 0 && 2 - point + count <= scientificBytes) {
    store(to, (kZeros & ~Lanes{0xFF00}) | Lanes{'.'} << 8);  // "0.000000"
    char* const at = to + 2 - point;
    storeText(at, text);
    return at + count;
  }
  storeWithPoint(to, text, 1);
  to += count + (count > 1);
  const int magnitude = point > 0 ? point - 1 : 1 - point;
  const char tail[4] = {'e', point > 0 ? '+' : '-',
                        static_cast<char>('0' + magnitude / 10),
                        static_cast<char>('0' + magnitude % 10)};
  std::memcpy(to, tail, sizeof tail);
  return to + sizeof tail;
}

}  // namespace

char* putShortestInRange(char* to, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Zeros and subnormals have k = 1075, infinities and NaNs k = -972.
  const int k = 1075 - biased;
  if (k < kLeastK || k > kMostK) return nullptr;
  const Decimal decimal = fraction != 0
                              ? shortest(word(fraction | (std::uint64_t{1} << 52)), k)
                              : shortestOfPowerOfTwo(k);
  *to = '-';
  to += bits >> 63;
  return layOut(to, decimal.digits, decimal.p);
}
