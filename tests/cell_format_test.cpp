/*
 * Holds CellFormat to the standard stream's output, character for character. Values go through
 * both, in lower and upper case, and the texts must be equal; counts and the number of exponent
 * digits are compared with a stream directly. The inputs run from chosen hard cases through
 * rounding ties and every binary exponent to generated bit patterns.
 */
#include "report/cell_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/stream_field.h"

namespace {

std::string cellField(const CellFormat& format, double v, bool upper) {
  // value() returns the length it wrote, which bounds the string, so no terminating null is
  // needed.
  char field[CellFormat::kMaxLength];
  return std::string(field, format.value(field, v, upper));
}

void expectSameAsStream(const CellFormat& format, double v) {
  for (const bool upper : {false, true}) {
    ASSERT_EQ(cellField(format, v, upper), streamField(v, upper))
        << std::setprecision(17) << v << (upper ? " upper" : " lower");
  }
}

TEST(CellFormat, WritesTrickyValuesAsTheStreamDoes) {
  const CellFormat format;
  const double lim = std::numeric_limits<double>::max();
  // Among these are values that round up into another power of ten: at two significant digits 9.96
  // becomes 1.0e+01, and 9.96e99 becomes 1.0e+100, which also needs a third exponent digit. Others
  // are ties that binary holds exactly, such as 0.125, between 1.2e-01 and 1.3e-01.
  const std::vector<double> values = {0.0,
                                      -0.0,
                                      1.0,
                                      -1.0,
                                      4.0,
                                      9.95,
                                      9.96,
                                      -9.95,
                                      9.5,
                                      9.4999999999999982,
                                      99.5,
                                      0.95,
                                      0.995,
                                      1.25,
                                      1.35,
                                      0.125,
                                      0.25,
                                      1.05,
                                      1.15,
                                      2.5e-5,
                                      1e-5,
                                      1e5,
                                      1e22,
                                      1e23,
                                      1e100,
                                      9.99e99,
                                      9.96e99,
                                      1e-100,
                                      1e-99,
                                      1.5e-300,
                                      9.5e-300,
                                      1e300,
                                      9.95e307,
                                      lim,
                                      -lim,
                                      std::numeric_limits<double>::min(),
                                      std::numeric_limits<double>::denorm_min(),
                                      -std::numeric_limits<double>::denorm_min(),
                                      4.9e-324,
                                      1e-310,
                                      2.225e-308,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      123.456,
                                      -123.456,
                                      -9.99e-300,
                                      -1e300,
                                      -5e-5};
  for (const double v : values) expectSameAsStream(format, v);
}

// Values on and right beside every rounding tie of two significant digits,
// where the last bit decides, at exponents across the whole range.
TEST(CellFormat, RoundsTiesAndNearTiesAsTheStreamDoes) {
  const CellFormat format;
  const double lim = std::numeric_limits<double>::max();
  for (int exponent = -320; exponent <= 306; exponent += 7) {
    // Three digits ending in 5 lie halfway between two results: 105 with exponent 2 gives the text
    // "105e0", between 1.0e+02 and 1.1e+02. Those ending in 0 need no rounding as written, but
    // their neighbours do.
    for (int digits = 100; digits <= 1000; digits += 5) {
      const std::string text =
          std::to_string(digits) + "e" + std::to_string(exponent - 2);
      const double tie = std::strtod(text.c_str(), nullptr);
      // Many of these decimal ties have no exact double, so strtod lands slightly to one side; the
      // doubles next to it below and above cover both directions of rounding.
      for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, lim)})
        expectSameAsStream(format, v);
    }
  }
  // Ties that are exact in binary.
  for (int shift = -60; shift <= 60; ++shift)
    for (int odd = 1; odd < 400; odd += 2)
      expectSameAsStream(format, std::ldexp(odd, shift));
}

// Every binary exponent, across the ones where rounding by scaling gives way
// to the exact conversion, and the largest and smallest decimal exponents.
TEST(CellFormat, WritesEveryBinaryExponentAsTheStreamDoes) {
  const CellFormat format;
  const double lim = std::numeric_limits<double>::max();
  // From the smallest subnormal, 2^-1074, to the top exponent. At -1074 the mantissa 1.5 cannot be
  // held and rounds to 2^-1073, and the neighbour below 2^-1074 is zero, so both signs of zero are
  // covered too.
  for (int shift = -1074; shift <= 1023; ++shift) {
    for (const double mantissa : {1.0, 1.5, 1.9999999999999998}) {
      const double v = std::ldexp(mantissa, shift);
      // Stepping towards `lim` instead of infinity keeps the largest double where it is, so w
      // stays finite.
      for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, lim)}) {
        expectSameAsStream(format, w);
        expectSameAsStream(format, -w);
      }
    }
  }
  for (const char* text : {"1e-290", "9.95e-291", "1e290", "9.95e289", "9.95e-309",
                           "9.95e-324", "1e308", "1.79e308"}) {
    const double v = std::strtod(text, nullptr);
    for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, lim)})
      expectSameAsStream(format, w);
  }
}

TEST(CellFormat, WritesGeneratedValuesAsTheStreamDoes) {
  const CellFormat format;
  std::mt19937_64 random(31337u);  // fixed start value: the same values every run
  for (int i = 0; i < 300000; ++i) {
    // The 64 random bits taken as a double can have any exponent, and can be a subnormal, an
    // infinity or a NaN.
    const std::uint64_t b = random();
    double v;
    std::memcpy(&v, &b, sizeof v);
    expectSameAsStream(format, v);
    // The same bits as a signed integer, scaled down by 2^0 to 2^89, give more ordinary sizes: at
    // most 2^63, and at least 2^-89 unless zero. The remainder becomes an int before the minus
    // sign, since negating it unsigned would wrap around.
    expectSameAsStream(format, static_cast<double>(static_cast<std::int64_t>(b)) *
                                   std::ldexp(1.0, -static_cast<int>(b % 90)));
    // A failed ASSERT_EQ returns only from expectSameAsStream, so without this test the loop would
    // go on and could report a failure for each value left.
    if (HasFatalFailure()) return;
  }
}

TEST(CellFormat, WritesCountsAsTheStreamDoes) {
  const CellFormat format;
  // The counts lie on both sides of the width of ten: 999999999 gets one blank in front,
  // 4294967295 fills the field exactly, and the longer ones, up to 20 digits, must come out whole.
  for (const std::uint64_t k :
       {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{999999999},
        std::uint64_t{4294967295u}, std::uint64_t{12345678901234},
        std::numeric_limits<std::uint64_t>::max()}) {
    std::ostringstream out;
    out << std::setw(10) << k;
    char field[CellFormat::kMaxLength];
    EXPECT_EQ(std::string(field, format.count(field, k)), out.str());
  }
}

TEST(CellFormat, TakesTheExponentDigitsFromTheStream) {
  std::ostringstream probe;
  probe << std::scientific << std::setprecision(1) << 4.0;
  // The five characters taken off are "4.0e+", which leaves the exponent's digits: "4.0e+00" has 7
  // characters, so 2. A library that writes three digits would give 3.
  EXPECT_EQ(static_cast<std::size_t>(CellFormat().exponentDigits()),
            probe.str().size() - 5);
}

}  // namespace
