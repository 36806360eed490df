/*
 * Fills the tables from which value() assembles a field, and holds the slower conversions it falls
 * back on. The constructor probes the stream once, and the const methods only read what it stored.
 * A value that scaling cannot settle goes to slowValue() or exactValue(), and on to streamValue()
 * when its form does not suit the tables.
 */
#include "report/cell_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

// Right-aligns text[0..length) in a field of kWidth.
char* pad(char* out, const char* text, std::size_t length) {
  // Text longer than the field is written whole, as setw does.
  if (length < static_cast<std::size_t>(CellFormat::kWidth)) {
    const std::size_t blanks = CellFormat::kWidth - length;
    std::memset(out, ' ', blanks);
    out += blanks;
  }
  std::memcpy(out, text, length);
  return out + length;
}

}  // namespace

CellFormat::CellFormat() {
  std::ostringstream probe;
  probe << std::scientific << std::setprecision(1) << 1.0;
  const std::string text = probe.str();
  const std::size_t zeros = text.size() - std::min<std::size_t>(text.size(), 5);
  // "1.0e+00" leaves two zeros after the five-character prefix, "1.0e+000" three. Four is the
  // limit because "e+0000" and the four mantissa characters fill the ten columns exactly.
  if (text.compare(0, 5, "1.0e+") == 0 && zeros >= 2 && zeros <= 4 &&
      text.find_first_not_of('0', 5) == std::string::npos) {
    exponentDigits_ = static_cast<int>(zeros);
  } else {
    streamOnly_ = true;
    // Biased exponents end at 2047, so the unsigned biased - fastLow_ in value() wraps to a huge
    // number and each value takes the slow path.
    fastLow_ = 4096;
  }

  for (int biased = 0; biased < 2048; ++biased) {
    const double estimate = (biased - 1023) * 0.30102999566398120;
    int floor = static_cast<int>(estimate);
    // The cast truncates towards zero, so negative estimates need a step down: biased 1022 gives
    // -0.301, cast to 0, corrected to -1.
    floor -= estimate < floor ? 1 : 0;
    decimalFloor_[biased] = static_cast<std::int16_t>(floor);
  }
  // From the library's own conversion.
  for (int k = kLowestPower; k <= kHighestPower; ++k) {
    const std::string power = "1e" + std::to_string(k);
    std::from_chars(power.data(), power.data() + power.size(), powers_[k - kLowestPower]);
  }
  // The exponent has at least two digits and at least the stream's number.
  for (int upper = 0; upper < 2; ++upper) {
    for (int exponent = kLowestExponent; exponent <= kHighestExponent; ++exponent) {
      std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
      const std::size_t least = std::max<std::size_t>(2, exponentDigits_);
      if (digits.size() < least) digits.insert(0, least - digits.size(), '0');
      const std::string tail =
          std::string(upper ? "E" : "e") + (exponent < 0 ? "-" : "+") + digits;
      Tail& entry = tails_[upper][exponent - kLowestExponent];
      std::memset(entry.text, ' ', sizeof entry.text);
      std::memcpy(entry.text + sizeof entry.text - tail.size(), tail.data(), tail.size());
      // For "e+05" this is 10 - 4 - 4 = 2: the mantissa takes columns 2 to 5 and the tail columns
      // 6 to 9. A three-digit exponent moves the mantissa to column 1.
      entry.signAt = kWidth - static_cast<int>(tail.size()) - 4;
    }
  }
  for (int negative = 0; negative < 2; ++negative) {
    for (int digits = 0; digits < 100; ++digits) {
      char* mantissa = mantissas_[negative][digits];
      // The blank keeps both signs four characters long, so finishValue() can copy a fixed size.
      mantissa[0] = negative ? '-' : ' ';
      mantissa[1] = static_cast<char>('0' + digits / 10);
      mantissa[2] = '.';
      mantissa[3] = static_cast<char>('0' + digits % 10);
    }
  }
}

char* CellFormat::count(char* out, std::uint64_t k) const {
  // The largest 64-bit count has 20 digits.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, k);
  return pad(out, text, static_cast<std::size_t>(result.ptr - text));
}

char* CellFormat::slowValue(char* out, double v, bool upper) const {
  if (streamOnly_ || !std::isfinite(v)) return streamValue(out, v, upper);
  // Zero has no decimal exponent to look up; the sign bit is kept, so negative zero comes out as
  // "-0.0e+00".
  if (v == 0.0) return finishValue(out, std::signbit(v), 0, 0, upper);
  return exactValue(out, v, upper);
}

// The library's exact conversion, whose exponent has at least two digits.
char* CellFormat::exactValue(char* out, double v, bool upper) const {
  char text[kMaxLength];
  const auto result =
      std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 1);
  char* e = static_cast<char*>(std::memchr(text, 'e', result.ptr - text));
  if (e == nullptr || e - text < 3) return streamValue(out, v, upper);
  // to_chars does not end its text with a zero: read the exponent up to its end.
  const char* digits = e + 1 + (e[1] == '+' ? 1 : 0);
  int exponent = 0;
  std::from_chars(digits, result.ptr, exponent);
  if (exponent < kLowestExponent || exponent > kHighestExponent)
    return streamValue(out, v, upper);
  // The digits are found backwards from the 'e', whatever the sign: "-1.5e+07" gives mantissa 15
  // and exponent 7.
  const int mantissa = (e[-3] - '0') * 10 + (e[-1] - '0');
  return finishValue(out, std::signbit(v), mantissa, exponent, upper);
}

char* CellFormat::streamValue(char* out, double v, bool upper) const {
  std::ostringstream stream;
  stream << std::scientific << std::setprecision(1);
  if (upper) stream << std::uppercase;
  stream << v;
  const std::string text = stream.str();
  return pad(out, text.data(), std::min<std::size_t>(text.size(), kMaxLength - kWidth));
}
