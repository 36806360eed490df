#pragma once

#include <cstdint>
#include <cstring>

// The fields of the triangle table, written exactly as the stream library
// writes `std::setw(10) << v` under std::scientific and std::setprecision(1),
// with std::uppercase on or off, and `std::setw(10) << k` for counts.
class CellFormat {
 public:
  static constexpr int kWidth = 10;
  static constexpr int kMaxLength = 40;  // room that any one field needs

  // Asks the stream library, once, how it writes an exponent.
  CellFormat();

  // Each writes its field at `out` and returns the field's end.
  char* value(char* out, double v, bool upper) const;
  char* count(char* out, std::uint64_t k) const;

  int exponentDigits() const { return exponentDigits_; }

 private:
  static constexpr int kLowestPower = -300;
  static constexpr int kHighestPower = 300;
  // Values of 2^-960 up to 2^961 (about 1e-289 to 2e289), by biased binary
  // exponent, are rounded by scaling; their powers of ten are all at hand.
  static constexpr unsigned kFastLow = 1023 - 960;
  static constexpr unsigned kFastSpan = 1920;
  // Every decimal exponent a finite double can have.
  static constexpr int kLowestExponent = -330;
  static constexpr int kHighestExponent = 330;

  // "e+05" and the like, right-aligned in the last 8 characters of a field,
  // and where the sign and "d.d" go before it.
  struct Tail {
    char text[8];
    int signAt;
  };

  char* slowValue(char* out, double v, bool upper) const;
  char* exactValue(char* out, double v, bool upper) const;
  char* streamValue(char* out, double v, bool upper) const;
  // Digits d.d as 10..99 (0 for zero); no field is wider than kWidth.
  char* finishValue(char* out, bool negative, int digits, int exponent,
                    bool upper) const {
    const Tail& tail = tails_[upper ? 1 : 0][exponent - kLowestExponent];
    std::memcpy(out, "  ", 2);
    std::memcpy(out + 2, tail.text, sizeof tail.text);
    std::memcpy(out + tail.signAt, mantissas_[negative ? 1 : 0][digits], 4);
    return out + kWidth;
  }
  double power(int k) const { return powers_[k - kLowestPower]; }

  int exponentDigits_ = 2;
  bool streamOnly_ = false;      // an unfamiliar form: every value goes through a stream
  unsigned fastLow_ = kFastLow;  // out of reach when streamOnly_
  std::int16_t decimalFloor_[2048];  // floor(log10(2^e)) by biased exponent e
  double powers_[kHighestPower - kLowestPower + 1];  // correctly rounded
  Tail tails_[2][kHighestExponent - kLowestExponent + 1];
  char mantissas_[2][100][4];  // " d.d" and "-d.d"
};

// Rounds |v| to two significant digits by scaling with a power of ten. That
// costs at most a few units in the last place, so the result is exact unless
// the scaled value lies within far more than that of a rounding tie; those
// few, and magnitudes outside the fast range, go to the exact conversion.
inline char* CellFormat::value(char* out, double v, bool upper) const {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
  if (biased - fastLow_ > kFastSpan) return slowValue(out, v, upper);
  const std::uint64_t magnitudeBits = bits & ~(std::uint64_t{1} << 63);
  double magnitude;
  std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
  // The floor of the binary exponent's is never high and at most one low.
  int exponent = decimalFloor_[biased];
  exponent += magnitude >= power(exponent + 1) ? 1 : 0;
  // Within a few units in the last place of [10, 100); digits 100 or a
  // value just below 10 still round right below.
  const double scaled = magnitude * power(1 - exponent);
  const int whole = static_cast<int>(scaled);
  // Near a tie: one test, whichever side (a branch taken half the time costs
  // more than the rest of the field).
  const double fromHalf = (scaled - whole) - 0.5;
  if ((fromHalf < 0 ? -fromHalf : fromHalf) < 1e-9) return exactValue(out, v, upper);
  int digits = whole + (fromHalf > 0 ? 1 : 0);
  if (digits == 100) {
    digits = 10;
    ++exponent;
  }
  if (digits < 10 || digits > 99) return exactValue(out, v, upper);
  return finishValue(out, (bits >> 63) != 0, digits, exponent, upper);
}
