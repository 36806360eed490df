#include "convert/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string libraryText(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// What putShortestInRange() writes, or "" when it writes nothing.
std::string ownText(double value) {
  char text[kValueBytes];
  const char* const end = putShortestInRange(text, value);
  return end == nullptr ? "" : std::string(text, static_cast<std::size_t>(end - text));
}

double fromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// 2^-30 <= |value| < 2^52.
bool inRange(double value) {
  return std::fabs(value) >= std::ldexp(1.0, -30) &&
         std::fabs(value) < std::ldexp(1.0, 52);
}

// The text std::to_chars gives every value in the range, and none for the
// others: counts the values it writes.
class HeldToTheLibrary {
 public:
  void check(double value) {
    const std::string own = ownText(value);
    if (!inRange(value)) {
      EXPECT_EQ(own, "") << libraryText(value);
      return;
    }
    ++written_;
    const std::string expected = libraryText(value);
    if (own != expected && ++mismatches_ <= 10)
      ADD_FAILURE() << "wrote " << own << " for " << expected;
  }
  long written() const { return written_; }

 private:
  long written_ = 0;
  long mismatches_ = 0;
};

TEST(ShortestInRange, WritesWhatTheLibraryWritesAtTheEdges) {
  HeldToTheLibrary held;
  const double edges[] = {0.0,
                          -0.0,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(),
                          0.1,
                          0.2,
                          0.3,
                          1.0 / 3,
                          2.0 / 3,
                          1e5,
                          123456.0,
                          1e15,
                          1e16,
                          9007199254740991.0,
                          9007199254740992.0,
                          4503599627370497.0,
                          400.4432166014441,
                          -559.7360109055451,
                          266.62083755596365};
  for (const double value : edges) {
    held.check(value);
    held.check(-value);
  }
  // Powers of two, below which the nearest double is nearer, and their
  // neighbours; integers; powers of ten and the doubles about them.
  for (int e = -34; e <= 54; ++e) {
    const double power = std::ldexp(1.0, e);
    for (double value : {power, 3 * power, 5 * power}) {
      held.check(value);
      held.check(std::nextafter(value, 0.0));
      held.check(std::nextafter(value, 1e300));
    }
  }
  for (int i = 1; i <= 20000; ++i) {
    held.check(i);
    held.check(i / 64.0);
    held.check(i * 0.001);
  }
  for (int e = -11; e <= 16; ++e) {
    double value = std::pow(10.0, e);
    for (int step = 0; step < 50; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 100; ++step) {
      held.check(value);
      value = std::nextafter(value, 1e300);
    }
  }
  EXPECT_GT(held.written(), 60000);
}

// Every number of digits with the point at every place it takes in the
// range, and beyond it on either side: where %f and %e are as long (0.001,
// 1.2e-04 as 0.00012, 12300000) and where either is shorter by one.
TEST(ShortestInRange, WritesWhatTheLibraryWritesForEveryLengthAndPlaceOfThePoint) {
  HeldToTheLibrary held;
  const std::string digits = "12345678901234567";
  for (std::size_t count = 1; count <= 17; ++count) {
    for (int exponent = -12; exponent <= 17; ++exponent) {
      const std::string text = digits.substr(0, count - 1) + "7e" +
                               std::to_string(exponent - static_cast<int>(count));
      const double value = std::strtod(text.c_str(), nullptr);
      for (const double near :
           {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)}) {
        held.check(near);
        held.check(-near);
      }
    }
  }
  EXPECT_GT(held.written(), 2000);
}

// Values as the dense workload holds them, magnitudes 0.001 to 1000, all
// take the converter's own way, not the library's.
TEST(ShortestInRange, WritesEveryValueOfTheDenseWorkload) {
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  HeldToTheLibrary held;
  const int values = 100000;
  for (int i = 0; i < values; ++i)
    held.check((random() & 1 ? -1.0 : 1.0) * magnitude(random));
  EXPECT_EQ(held.written(), values);
}

TEST(ShortestInRange, WritesWhatTheLibraryWritesForRandomValues) {
  HeldToTheLibrary held;
  std::mt19937_64 random(26);
  // Every bit pattern of the exponents about the range, and values that
  // matrices hold: uniform ones, and short decimals, whose shortest texts
  // are short and whose digits end in ties.
  std::uniform_int_distribution<std::uint64_t> exponent(1023 - 34, 1023 + 54);
  std::uniform_real_distribution<double> uniform(-1000, 1000);
  std::uniform_int_distribution<int> digits(1, 17), power(-10, 16);
  for (int i = 0; i < 1000000; ++i) {
    held.check(fromBits((random() & 0x800FFFFFFFFFFFFFu) | exponent(random) << 52));
    held.check(uniform(random));
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits(random) - 1,
                  uniform(random) * std::pow(10.0, power(random)));
    held.check(std::strtod(text, nullptr));
  }
  EXPECT_GT(held.written(), 2000000);
}

// Whichever way putValue() goes on this build, it writes the library's text,
// for every kind of double: zeros, subnormals, the least and the largest
// normal values, infinities and NaNs, powers of two and of ten all through
// the exponents and their neighbours, decimals at or next to the halfway
// point between two doubles and their neighbours, each with both signs.
TEST(PutValue, WritesTheLibrarysTextForEveryKindOfValue) {
  std::vector<double> values = {0.0,
                                std::numeric_limits<double>::denorm_min(),
                                2 * std::numeric_limits<double>::denorm_min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::epsilon(),
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e)
    values.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  const char* const halfway[] = {"4503599627370496.5",      "4503599627370497.5",
                                 "2251799813685248.25",     "2251799813685248.75",
                                 "9007199254740993",        "9007199254740995",
                                 "0.5000000000000000555",   "1e23",
                                 "8.988465674311579e307",   "2.2250738585072011e-308",
                                 "2.2250738585072012e-308", "2.4703282292062327e-324",
                                 "2.4703282292062328e-324", "0.30000000000000001665",
                                 "1.00000000000000011102"};
  for (const char* text : halfway) values.push_back(std::strtod(text, nullptr));
  // Every binade's first and last few doubles, and its middle.
  for (std::uint64_t biased = 0; biased < 0x7FF; ++biased)
    for (const std::uint64_t fraction :
         {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{1} << 51,
          (std::uint64_t{1} << 52) - 1})
      values.push_back(fromBits(biased << 52 | fraction));
  const std::size_t edges = values.size();
  for (std::size_t k = 0; k < edges; ++k) {
    values.push_back(std::nextafter(values[k], 0.0));
    values.push_back(std::nextafter(values[k], std::numeric_limits<double>::infinity()));
  }
  HeldToTheLibrary held;
  std::size_t mismatches = 0;
  for (const double value : values) {
    for (const double signedValue : {value, -value}) {
      held.check(signedValue);
      char text[kValueBytes];
      const std::string own(text, putValue(text, signedValue));
      if (own != libraryText(signedValue) && ++mismatches <= 10)
        ADD_FAILURE() << "wrote " << own << " for " << libraryText(signedValue);
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(values.size(), 30000u);
  EXPECT_GT(held.written(), 1500);
}

// And for a million random bit patterns of every exponent, with subnormals,
// infinities and NaNs among them.
TEST(PutValue, WritesTheLibrarysTextForRandomBitPatterns) {
  std::mt19937_64 random(1);
  std::uniform_int_distribution<std::uint64_t> biased(0, 0x7FF);
  std::size_t mismatches = 0;
  for (int i = 0; i < 1000000; ++i) {
    // Half of them with an exponent drawn alone, so that the rare ones come too.
    const std::uint64_t bits =
        i % 2 == 0 ? random() : (random() & 0x800FFFFFFFFFFFFFu) | biased(random) << 52;
    const double value = fromBits(bits);
    char text[kValueBytes];
    const std::string own(text, putValue(text, value));
    if (own != libraryText(value) && ++mismatches <= 10)
      ADD_FAILURE() << "wrote " << own << " for " << libraryText(value);
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
