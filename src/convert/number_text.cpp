#include "convert/number_text.h"

#include <cstring>

namespace {

// The high and the low 64 bits of a 128-bit product.
struct Product {
  std::uint64_t high, low;
};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Wide;

Product multiply(std::uint64_t a, std::uint64_t b) {
  const Wide p = Wide{a} * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}
#else
// Without 128-bit numbers, from 32-bit halves: each of the four products is
// one 32 x 32-bit multiplication.
Product multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
          (middle << 32) | (p00 & 0xFFFFFFFFu)};
}
#endif

// The value m / 2^k (m of 53 bits) scaled by 10^p, where 10^(p-1) < 2^k <=
// 10^p, is m x factor / 2^kPoint: factor = 5^p x 2^(kPoint - k + p), an
// integer of 61 to 64 bits while k - p <= kPoint - 2 (k <= kMostK). One
// unit of m then spans 1 to 10 units of the scaled value.
constexpr int kPoint = 60;
constexpr int kMostK = 84;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kPoint) - 1;

struct Scale {
  std::uint64_t factor;
  int p;
};

struct Scales {
  Scale of[kMostK + 1];
};

constexpr Scales makeScales() {
  Scales scales{};
  for (int k = 0; k <= kMostK; ++k) {
    // ceil(k log10 2), exact for these k.
    const int p = (k * 78913 + (1 << 18) - 1) >> 18;
    std::uint64_t factor = 1;
    for (int i = 0; i < p; ++i) factor *= 5;
    scales.of[k] = {factor << (kPoint - k + p), p};
  }
  return scales;
}

constexpr Scales kScales = makeScales();

// x % 10 with 32-bit arithmetic: 2^32 = 6 (mod 10).
unsigned lastDigit(std::uint64_t x) {
  const auto high = static_cast<std::uint32_t>(x >> 32),
             low = static_cast<std::uint32_t>(x);
  return (high % 10 * 6 + low % 10) % 10;
}

// x / 10^8, exact for every 64-bit x, by multiplication.
std::uint64_t hundredMillionth(std::uint64_t x) {
  return multiply(x, 0xABCC77118461CEFDu).high >> 26;
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 8 decimal digits of x < 10^8, leading zeros too.
void putEight(char* to, std::uint32_t x) {
  const std::uint32_t high = x / 10000, low = x % 10000;
  std::memcpy(to, kPairs + 2 * (high / 100), 2);
  std::memcpy(to + 2, kPairs + 2 * (high % 100), 2);
  std::memcpy(to + 4, kPairs + 2 * (low / 100), 2);
  std::memcpy(to + 6, kPairs + 2 * (low % 100), 2);
}

// The digits of a shortest text and the power of ten they are scaled by.
struct Decimal {
  std::uint64_t digits;
  int exponent;
};

// The shortest decimal that reads back as m / 2^k, m of 53 bits with the
// top one set and 0 <= k <= kMostK; `lowerHalf` when the double below is
// half as far as the one above (m is 2^52).
//
// Every number closer to the value than halfway to its neighbours reads
// back as it, and halfway does too when m is even. Scaled by 10^p, those
// numbers span t = 10^p / 2^k units (1 <= t < 10), the value halfway along
// (a third of the way, for lowerHalf). As t < 10, at most one multiple of
// ten lies among them: it is the one shortest text when there is one.
// Otherwise the integers among them are all as long, and the nearest to the
// value is the integer nearest to it, a tie going to the even one, or for
// lowerHalf the first among them, when that is below them. There is always
// an integer among them: for t > 1 at least one lies within half a unit of
// the value; for lowerHalf, m x 10^p / 2^k is itself an integer for k <=
// 75, and the spans of the powers of two below hold one too (the tests try
// every one).
Decimal shortest(std::uint64_t m, int k, bool lowerHalf) {
  const Scale scale = kScales.of[k];
  const Product scaled = multiply(m, scale.factor);
  const std::uint64_t whole = (scaled.high << (64 - kPoint)) | (scaled.low >> kPoint);
  const std::uint64_t fraction = scaled.low & kFractionMask;
  // Half a unit of m, below and above, in units of 2^-kPoint: less than
  // 5 x 2^kPoint, so the sums below do not overflow.
  const std::uint64_t above = scale.factor >> 1;
  const std::uint64_t below = lowerHalf ? above >> 1 : above;
  const bool boundsRead = (m & 1) == 0;
  const std::uint64_t upper = fraction + above;
  const std::uint64_t lower = fraction + (std::uint64_t{8} << kPoint) - below;
  const std::uint64_t last =
      whole + (upper >> kPoint) - (!boundsRead && (upper & kFractionMask) == 0);
  const std::uint64_t first =
      whole - 8 + (lower >> kPoint) + (!boundsRead || (lower & kFractionMask) != 0);
  const std::uint64_t ten = last - lastDigit(last);
  if (ten >= first) return {ten, -scale.p};
  const std::uint64_t half = std::uint64_t{1} << (kPoint - 1);
  std::uint64_t nearest =
      whole + (fraction > half || (fraction == half && (whole & 1) != 0));
  if (nearest < first) nearest = first;
  return {nearest, -scale.p};
}

constexpr char kZeros[] = "0000000000000000";

// Fixed-size copies, which compile to a few moves, where the caller's room
// allows more than the text needs.
void copy16(char* to, const char* from) { std::memcpy(to, from, 16); }

// digits x 10^exponent, as printf would with %f or %e, whichever is shorter
// (%f when they are as long), and without a sign; digits are below 10^17
// and the exponent from -340 to 340.
char* layOut(char* to, std::uint64_t digits, int exponent) {
  // The 17 places of the digits, then zeros: the digits, without a
  // leading zero, start at `text`, then the zeros they end with, if any.
  char places[17 + 16];
  // Below 10^9, and the low digits in 32 bits: 2^32 > 10^8.
  const auto high = static_cast<std::uint32_t>(hundredMillionth(digits));
  const std::uint32_t low = static_cast<std::uint32_t>(digits) - high * 100000000u;
  const std::uint32_t top = high / 100000000u;
  places[0] = static_cast<char>('0' + top);
  putEight(places + 1, high - top * 100000000u);
  putEight(places + 9, low);
  std::memcpy(places + 17, kZeros, 16);
  int count = digits >= 10000000000000000u ? 17 : 16;
  const char* const text = places + 17 - count;
  while (text[count - 1] == '0') {
    --count;
    ++exponent;
  }

  const int scientific = exponent + count - 1;
  const int magnitude = scientific < 0 ? -scientific : scientific;
  const int fixedBytes = exponent >= 0          ? count + exponent
                         : count + exponent > 0 ? count + 1
                                                : 2 - exponent;
  const int scientificBytes = count + (count > 1) + 2 + (magnitude >= 100 ? 3 : 2);
  if (fixedBytes <= scientificBytes) {
    if (exponent >= 0) {
      // An integer of at most 16 digits: the zeros follow the digits.
      copy16(to, text);
    } else if (count + exponent > 0) {
      const int point = count + exponent;
      copy16(to, text);
      to[point] = '.';
      copy16(to + point + 1, text + point);
    } else {
      // At most three zeros after the point: with four, %e is shorter.
      copy16(to, "0.00000000000000");
      char* const at = to + 2 - exponent - count;
      copy16(at, text);
      at[16] = text[16];
    }
    return to + fixedBytes;
  }
  to[0] = text[0];
  to[1] = '.';
  copy16(to + 2, text + 1);
  to += count + (count > 1);
  *to++ = 'e';
  *to++ = scientific < 0 ? '-' : '+';
  if (magnitude >= 100) *to++ = static_cast<char>('0' + magnitude / 100);
  std::memcpy(to, kPairs + 2 * (magnitude % 100), 2);
  return to + 2;
}

}  // namespace

char* putShortestInRange(char* to, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Zeros and subnormals have k = 1075, infinities and NaNs k = -972.
  const int k = 1075 - biased;
  if (k < 0 || k > kMostK) return nullptr;
  const Decimal decimal = shortest(fraction | (std::uint64_t{1} << 52), k, fraction == 0);
  *to = '-';
  to += bits >> 63;
  return layOut(to, decimal.digits, decimal.exponent);
}
