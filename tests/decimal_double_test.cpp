#include "matrix/decimal_double.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/bits.h"
#include "support/plain_reference.h"

namespace {

// Each text is read as the last thing before `last` but for one whitespace
// (where only the general reading has room) and with more numbers after it,
// as in a file (where the quick reading has), and as a whole text. The buffers are
// exactly as long as their text, so that a read past `last` is one past the allocation.
class Readings {
 public:
  // False after the tenth difference, with the differences recorded.
  bool check(const std::string& number, const char* space = " ") {
    // The number as the whole text, as the scanner has it once it collected it.
    const std::vector<char> whole(number.data(), number.data() + number.size());
    if (!whole.empty()) {
      const std::string difference =
          wholeDifference(whole.data(), whole.data() + whole.size());
      if (!difference.empty()) {
        ADD_FAILURE() << "\"" << number << "\": " << difference;
        if (++differences_ == 10) return false;
      }
    }
    for (const std::string& text :
         {number + space, number + space + "0.000000000000000125 -17 4.5\n"}) {
      const std::vector<char> buffer(text.begin(), text.end());
      const char* const first = buffer.data();
      const char* const last = first + buffer.size();
      ++texts_;
      const PlainReading reading = plainReference(first, last);
      if (reading.end != nullptr && bits(reading.library) != bits(reading.stream))
        ++misrounded_;
      const std::string difference = plainDifference(first, last);
      if (!difference.empty()) {
        ADD_FAILURE() << "\"" << number << "\" + " << text.size() - number.size()
                      << " bytes: " << difference;
        if (++differences_ == 10) return false;
      }
      double value = 0.0;
      const char* end = nullptr;
      ++paths_[static_cast<int>(readDecimal(first, last, value, end))];
    }
    return true;
  }

  int count(DecimalPath path) const { return paths_[static_cast<int>(path)]; }
  int texts() const { return texts_; }
  int misrounded() const { return misrounded_; }

 private:
  int texts_ = 0;
  int differences_ = 0;
  int misrounded_ = 0;
  int paths_[3] = {};
};

std::string shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string printed(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

double fromBits(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

TEST(DecimalDouble, ReadsTheEdgesAsTheLibraryDoes) {
  const char* const cases[] = {
      // Rounding at 2^53: exact ties go to the even mantissa.
      "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
      "9007199254740995", "9007199254740993e0", "900719925474099.3e1",
      "90071992547409930e-1", "9.007199254740993e15", "18014398509481985",
      "18014398509481986", "18014398509481987", "4503599627370496.5",
      "4503599627370497.5", "1152921504606846977", "1152921504606846976.5",
      // Subnormals, the least normal and below: left to the library.
      "2.2250738585072014e-308", "2.2250738585072011e-308", "2.2250738585072012e-308",
      "2.2250738585072009e-308", "4.9406564584124654e-324", "5e-324",
      "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-310", "1e-400",
      "100e-310", "-1e-330",
      // The largest double and beyond.
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "-1.7976931348623159e308", "1e308", "1e309", "-1e309", "0.1e310",
      "17976931348623157e292",
      // Zeros, signs and leading zeros.
      "0", "-0", "0.0", "-0.0", "00", "-000.000", "0e999999", "-0e-999999", "0.0e5",
      "000123.4500", "0.000000000000000000000000000001",
      "-0.0000000000000000000000000000000000001",
      "0.0000000000000000000000000000000000000000000001e46", "+1", "+0", "--1", "-+1",
      // The grammar: points, exponents, what ends a number.
      "-", ".", "-.", ".5", "5.", "-.5", "-5.", ".e1", "5.e1", ".5e1", "1e", "1e+", "1e-",
      "1E-5", "1e-05", "2.5E+10", "2.5e+010", "1e0000000000000000000005",
      "1e-0000000000000000000000005", "1e2147483648", "1e-2147483649", "1e99999999999",
      "1.5x", "1,5", "1.2.3", "1e5e5", "1e5.5", "1..5", "0x1p3", "0x10", "inf", "-inf",
      "infinity", "nan", "-nan", "e5", "-e5", "5e", "5E+", "12abc", "1\xff",
      // Digits: 19 fit, 20 and more are left to the library.
      "1234567890123456789", "12345678901234567890", "12345678901234567890123",
      "9999999999999999999", "10000000000000000000", "18446744073709551615",
      "18446744073709551616", "0.1234567890123456789", "0.12345678901234567891",
      "123456.7890123456789", "1.0000000000000000000", "1.00000000000000000000",
      "1234567", "1234567.8", "123456.7", "12345678.9", "0.123456789012345",
      "0.1234567890123456", "5.123456789012345", "5.1234567890123456",
      // Values as the matrix files hold them.
      "-598.6593705082016", "147.86129876013436", "0.0012345678901234567",
      "999.99999999999989", "1e22", "1e23", "1e-22", "1e-23", "123456789012345678e-40",
      "9.95", "9.96", "123e-5", "3.2352381774776910e37", "-3.235238177477691e+37",
      "-4.86176412895947e+32", "3.147874403193734e+36"};
  Readings readings;
  for (const char* number : cases) {
    for (const char* space : {" ", "\n", "\t", "\r", "\v", "\f"})
      if (!readings.check(number, space)) return;
  }
  // And at the very end of the text, where no number is plain.
  for (const char* number : cases) {
    const std::vector<char> buffer(number, number + std::strlen(number));
    double value = 0.0;
    const char* end = nullptr;
    EXPECT_EQ(readDecimal(buffer.data(), buffer.data() + buffer.size(), value, end),
              DecimalPath::kUndecided)
        << number;
    EXPECT_EQ(plainDifference(buffer.data(), buffer.data() + buffer.size()), "")
        << number;
  }
}

// Doubles of every size, written as programs write them.
TEST(DecimalDouble, ReadsPrintedDoublesAsTheLibraryDoes) {
  std::mt19937_64 random(2718u);
  Readings readings;
  for (int i = 0; i < 40000; ++i) {
    const double v = fromBits(random());
    if (!std::isfinite(v)) continue;
    for (const std::string& text :
         {printed("%.17g", v), printed("%.16g", v), printed("%.15g", v), shortest(v)})
      if (!readings.check(text)) return;
  }
  // Most of them are decided here: whatever the library misrounds here must
  // be among them, or plainDouble would differ above.
  EXPECT_GT(readings.count(DecimalPath::kProduct), readings.texts() / 2);
  std::printf("std::from_chars rounds %d of %d texts otherwise than the stream\n",
              readings.misrounded(), readings.texts());
}

// Digit strings of 1 to 25 digits, with or without a point, and exponents
// from -330 to 310 written in every way the grammar allows.
TEST(DecimalDouble, ReadsRandomDigitsAsTheLibraryDoes) {
  std::mt19937_64 random(31415u);
  Readings readings;
  for (int i = 0; i < 150000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 25);
    const int point = static_cast<int>(random() % (digits + 2));
    // Any digits, or mostly zeros, or mostly nines: numbers near the edges.
    const char* const alphabets[] = {"0123456789", "0000000019", "9999999990"};
    const char* const alphabet = alphabets[random() % 3];
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += alphabet[random() % 10];
    }
    if (random() % 3 != 0) {
      const int exponent = static_cast<int>(random() % 641) - 330;
      text += random() % 2 ? 'e' : 'E';
      if (exponent >= 0 && random() % 2) text += '+';
      if (exponent < 0) text += '-';
      if (random() % 8 == 0) text += "00";
      text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    if (!readings.check(text)) return;
  }
  EXPECT_GT(readings.count(DecimalPath::kProduct), readings.texts() / 4);
  EXPECT_GT(readings.count(DecimalPath::kExact), readings.texts() / 20);
}

// The digits with one added to the last, or taken from it, carried.
std::string stepped(std::string digits, bool up) {
  for (std::size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != (up ? '9' : '0')) {
      digits[k] = static_cast<char>(digits[k] + (up ? 1 : -1));
      return digits;
    }
    digits[k] = up ? '0' : '9';
  }
  return up ? "1" + digits : digits;
}

// The exact decimal of m 2^e: its digits and the power of ten after them.
struct ExactDecimal {
  std::string digits;
  int exponent;
};

ExactDecimal exactDecimal(std::uint64_t m, int e) {
  std::vector<std::uint32_t> limbs;  // base 10^9, the least significant first
  for (; m != 0; m /= 1000000000)
    limbs.push_back(static_cast<std::uint32_t>(m % 1000000000));
  const auto times = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t v = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(v % 1000000000);
      carry = v / 1000000000;
    }
    for (; carry != 0; carry /= 1000000000)
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
  };
  // m 2^e = m 5^-e 10^e for e < 0.
  for (int k = e; k > 0; k -= std::min(k, 29)) times(std::uint32_t{1} << std::min(k, 29));
  for (int k = -e; k > 0; k -= std::min(k, 13)) {
    std::uint32_t power = 1;
    for (int j = std::min(k, 13); j > 0; --j) power *= 5;
    times(power);
  }
  char limb[16];
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    std::snprintf(limb, sizeof limb, "%09u", static_cast<unsigned>(limbs[i]));
    digits += limb;
  }
  return {digits, e < 0 ? e : 0};
}

// Halfway between two neighbouring doubles, written out in full and in
// e-form, and cut to 15 to 20 digits with the last one up and down: the
// products closest to a rounding boundary.
TEST(DecimalDouble, ReadsHalfwayCasesAsTheLibraryDoes) {
  std::vector<double> doubles = {1.0,
                                 0.5,
                                 3.0,
                                 9007199254740992.0,
                                 4503599627370496.0,
                                 1e22,
                                 1e23,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                 598.6593705082016,
                                 147.86129876013436};
  std::mt19937_64 random(16180u);
  for (int i = 0; i < 600; ++i) {
    const double v = std::fabs(fromBits(random()));
    if (std::isfinite(v)) doubles.push_back(v);
    // And many like the matrix files' values.
    doubles.push_back(std::uniform_real_distribution<double>(0.001, 1000.0)(random));
  }
  Readings readings;
  for (const double v : doubles) {
    int e;
    const double fraction = std::frexp(v, &e);  // v = fraction 2^e, 0.5 <= fraction < 1
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
    if (e < -1074) {  // subnormal: the mantissa has fewer bits
      m >>= -1074 - e;
      e = -1074;
    }
    // (2m + 1) 2^(e-1): halfway to the next double up.
    const ExactDecimal half = exactDecimal(2 * m + 1, e - 1);
    const std::string& d = half.digits;
    const int size = static_cast<int>(d.size());
    if (!readings.check(d + "e" + std::to_string(half.exponent))) return;
    if (half.exponent < 0 && -half.exponent < size)
      if (!readings.check(d.substr(0, size + half.exponent) + "." +
                          d.substr(size + half.exponent)))
        return;
    if (half.exponent < 0 && -half.exponent >= size)
      if (!readings.check("-0." + std::string(-half.exponent - size, '0') + d)) return;
    for (int kept = 15; kept <= 20 && kept < size; ++kept) {
      const std::string head = d.substr(0, kept);
      const std::string power = "e" + std::to_string(half.exponent + size - kept);
      for (const std::string& text : {head, stepped(head, true), stepped(head, false)})
        if (!readings.check(text + power)) return;
    }
  }
}

// The values of the dense workload, 16 and 17 digits below 1000, go the fast
// paths: so that a fast path cannot stop being taken unseen.
TEST(DecimalDouble, TakesTheFastPathsForTheMatrixFilesValues) {
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  Readings readings;
  for (int i = 0; i < 20000; ++i) {
    const double v = (random() & 1 ? -1.0 : 1.0) * magnitude(random);
    if (!readings.check(printed("%.17g", v)) || !readings.check(shortest(v))) return;
  }
  const int texts = readings.texts();
  EXPECT_LT(readings.count(DecimalPath::kUndecided), texts / 100);
  EXPECT_GT(readings.count(DecimalPath::kProduct), texts / 2);
  EXPECT_GT(readings.count(DecimalPath::kExact), texts / 20);
}

}  // namespace
