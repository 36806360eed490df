#pragma once

#include <cstdint>

#include "matrix/characters.h"

// A value as most files write it, [-]DIGITS or [-]DIGITS.DIGITS and then
// whitespace, read without the general conversion when it can be: when its
// digits, as one integer, and the power of ten they are divided by are both
// exact doubles, the value is their quotient, which one division rounds
// correctly, as std::from_chars does. Returns the value's end; null for
// anything else (an exponent, more digits, no digit before or after the
// point), which is left to the exact reading. The text must go on to
// whitespace.
inline const char* readPlainDecimal(const char* p, double& value) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::uint64_t kExact = std::uint64_t{1} << 53;  // and every integer below
  constexpr long kDigits = 19;                              // fit in 64 bits
  constexpr long kFraction = 22;                            // 10^22 is exact
  const bool negative = *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  const char* const whole = p;
  for (; isDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  const long wholeDigits = static_cast<long>(p - whole);
  if (wholeDigits == 0) return nullptr;
  long fraction = 0;
  if (*p == '.') {
    const char* const first = ++p;
    for (; isDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
    fraction = static_cast<long>(p - first);
    if (fraction == 0) return nullptr;
  }
  if (!isSpace(*p) || wholeDigits + fraction > kDigits || fraction > kFraction ||
      digits > kExact)
    return nullptr;
  const double quotient =
      static_cast<double>(static_cast<std::int64_t>(digits)) / kTens[fraction];
  value = negative ? -quotient : quotient;
  return p;
}
