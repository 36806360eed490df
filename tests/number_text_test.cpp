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

// 2^-7 < |value| < 2^53, and normal.
bool inRange(double value) {
  return std::fabs(value) > std::ldexp(1.0, -7) && std::fabs(value) < std::ldexp(1.0, 53);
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
  for (int e = -9; e <= 54; ++e) {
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
  for (int e = -3; e <= 16; ++e) {
    double value = std::pow(10.0, e);
    for (int step = 0; step < 50; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 100; ++step) {
      held.check(value);
      value = std::nextafter(value, 1e300);
    }
  }
  EXPECT_GT(held.written(), 60000);
}

TEST(ShortestInRange, WritesWhatTheLibraryWritesForRandomValues) {
  HeldToTheLibrary held;
  std::mt19937_64 random(26);
  // Every bit pattern of the exponents about the range, and values that
  // matrices hold: uniform ones, and short decimals, whose shortest texts
  // are short and whose digits end in ties.
  std::uniform_int_distribution<std::uint64_t> exponent(1023 - 9, 1023 + 54);
  std::uniform_real_distribution<double> uniform(-1000, 1000);
  std::uniform_int_distribution<int> digits(1, 17), power(-10, 16);
  for (int i = 0; i < 200000; ++i) {
    held.check(fromBits((random() & 0x800FFFFFFFFFFFFFu) | exponent(random) << 52));
    held.check(uniform(random));
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits(random) - 1,
                  uniform(random) * std::pow(10.0, power(random)));
    held.check(std::strtod(text, nullptr));
  }
  EXPECT_GT(held.written(), 400000);
}

// Whichever way putValue() goes on this build, it writes the library's text.
TEST(ShortestInRange, PutValueWritesTheLibrarysText) {
  std::mt19937_64 random(1);
  for (int i = 0; i < 10000; ++i) {
    const double value = fromBits(random());
    char text[kValueBytes];
    const char* const end = putValue(text, value);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)),
              libraryText(value));
  }
}

}  // namespace
