#include "cell_format.h"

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
  if (length < static_cast<std::size_t>(CellFormat::kWidth)) {
    const std::size_t blanks = CellFormat::kWidth - length;
    std::memset(out, ' ', blanks);
    out += blanks;
  }
  std::memcpy(out, text, length);
  return out + length;
}

constexpr int kLowestPower = -300;
constexpr int kHighestPower = 300;

// Powers of ten correctly rounded, from the library's own conversion.
class PowersOfTen {
 public:
  PowersOfTen() {
    for (int k = kLowestPower; k <= kHighestPower; ++k) {
      const std::string text = "1e" + std::to_string(k);
      std::from_chars(text.data(), text.data() + text.size(), power_[k - kLowestPower]);
    }
  }
  double operator[](int k) const { return power_[k - kLowestPower]; }

 private:
  double power_[kHighestPower - kLowestPower + 1];
};

const PowersOfTen& powersOfTen() {
  static const PowersOfTen powers;
  return powers;
}

// Rounds |v| to two significant digits, as digits d.d (10..99) and a decimal
// exponent. Scaling by a power of ten costs at most a few units in the last
// place, so the result is exact unless the scaled value lies within far more
// than that of a rounding tie; those few, and magnitudes the table does not
// reach, are left to the exact conversion (false).
bool roundTwoDigits(double magnitude, int& digits, int& exponent) {
  if (!(magnitude >= 1e-290 && magnitude <= 1e290)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int binary = static_cast<int>(bits >> 52) - 1023;  // floor(log2(magnitude))
  const double estimate = binary * 0.30102999566398120;
  exponent = static_cast<int>(estimate);
  exponent -= estimate < exponent ? 1 : 0;
  const PowersOfTen& powers = powersOfTen();
  // The estimate is never high and at most one low.
  exponent += magnitude >= powers[exponent + 1] ? 1 : 0;
  // Within a few units in the last place of [10, 100); digits 100 or a
  // value just below 10 still round right below.
  const double scaled = magnitude * powers[1 - exponent];
  const int whole = static_cast<int>(scaled);
  const double fraction = scaled - whole;
  if (fraction > 0.5 - 1e-9 && fraction < 0.5 + 1e-9) return false;
  digits = whole + (fraction > 0.5 ? 1 : 0);
  if (digits == 100) {
    digits = 10;
    ++exponent;
  }
  return digits >= 10 && digits <= 99;
}

}  // namespace

CellFormat::CellFormat() {
  std::ostringstream probe;
  probe << std::scientific << std::setprecision(1) << 1.0;
  const std::string text = probe.str();
  const std::size_t zeros = text.size() - std::min<std::size_t>(text.size(), 5);
  if (text.compare(0, 5, "1.0e+") == 0 && zeros >= 2 && zeros <= 4 &&
      text.find_first_not_of('0', 5) == std::string::npos) {
    exponentDigits_ = static_cast<int>(zeros);
  } else {
    streamOnly_ = true;
  }
  powersOfTen();
}

char* CellFormat::count(char* out, std::uint64_t k) const {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, k);
  return pad(out, text, static_cast<std::size_t>(result.ptr - text));
}

char* CellFormat::value(char* out, double v, bool upper) const {
  if (streamOnly_ || !std::isfinite(v)) return streamValue(out, v, upper);
  if (v == 0.0) return finishValue(out, v, 0, 0, upper);
  int digits = 0;
  int exponent = 0;
  if (roundTwoDigits(std::fabs(v), digits, exponent))
    return finishValue(out, v, digits, exponent, upper);
  return exactValue(out, v, upper);
}

char* CellFormat::finishValue(char* out, double v, int digits, int exponent,
                              bool upper) const {
  // Written right-aligned into a field of blanks; no value form is wider.
  char text[16];
  std::memset(text, ' ', sizeof text);
  char* p = text + sizeof text;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = static_cast<char>('0' + magnitude / 10 % 10);
  int written = 2;
  if (magnitude >= 100) {
    *--p = static_cast<char>('0' + magnitude / 100);
    ++written;
  }
  for (; written < exponentDigits_; ++written) *--p = '0';
  *--p = exponent < 0 ? '-' : '+';
  *--p = upper ? 'E' : 'e';
  *--p = static_cast<char>('0' + digits % 10);
  *--p = '.';
  *--p = static_cast<char>('0' + digits / 10);
  const bool negative = std::signbit(v);
  p[-1] = negative ? '-' : ' ';
  p -= negative ? 1 : 0;
  const auto length = static_cast<std::size_t>(text + sizeof text - p);
  if (length > static_cast<std::size_t>(kWidth)) return pad(out, p, length);
  std::memcpy(out, text + sizeof text - kWidth, kWidth);
  return out + kWidth;
}

// The library's exact conversion, whose exponent has at least two digits.
char* CellFormat::exactValue(char* out, double v, bool upper) const {
  char text[kMaxLength];
  const auto result =
      std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 1);
  char* e = static_cast<char*>(std::memchr(text, 'e', result.ptr - text));
  if (e == nullptr) return streamValue(out, v, upper);
  // to_chars does not end its text with a zero: read the exponent up to its end.
  const char* digits = e + 1 + (e[1] == '+' ? 1 : 0);
  int exponent = 0;
  std::from_chars(digits, result.ptr, exponent);
  const int mantissa = (e[-3] - '0') * 10 + (e[-1] - '0');
  return finishValue(out, v, mantissa, exponent, upper);
}

char* CellFormat::streamValue(char* out, double v, bool upper) const {
  std::ostringstream stream;
  stream << std::scientific << std::setprecision(1);
  if (upper) stream << std::uppercase;
  stream << v;
  const std::string text = stream.str();
  return pad(out, text.data(), std::min<std::size_t>(text.size(), kMaxLength - kWidth));
}
