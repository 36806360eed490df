/*
 * Holds NumberScanner to the behaviour of std::istringstream by running both over the same text
 * and comparing what each extraction gives. The comparison is one helper that goes step by step
 * through a list of kinds; it works out from the stream alone where a number began and whether it
 * overflowed or underflowed, then checks the scanner's own reports against that. The tests feed it
 * edge cases, very long numbers, random characters and a long run of ordinary numbers, under
 * several block sizes. One test uses written-out expectations instead, so that the rules hold even
 * if stream and scanner should agree on something else.
 */
#include "matrix/number_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/bits.h"
#include "work/work_plan.h"

namespace {

// What is extracted at each step: the loader's three types, and std::ws.
enum class Kind { Unsigned, Signed, Double, Space };

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Unsigned:
      return "uint32";
    case Kind::Signed:
      return "int32";
    case Kind::Double:
      return "double";
    case Kind::Space:
      return "ws";
  }
  // Reached only by a value that matches no enumerator; the switch has no default, so a new Kind
  // needs its own case here.
  return "?";
}

// Runs the same extractions on a std::istringstream and on a scanner over a
// second one, and holds the values (also those left untouched or stored on
// failure) and the states equal after every step. A failed step is cleared on
// both, so that what the next step finds shows what the failure consumed.
// Where the stream's next extraction begins: past the whitespace, or the
// end of the text.
std::uint64_t nextStart(std::istringstream& stream, const std::string& text) {
  // With eofbit set, tellg would fail and return -1, so the end of the text is answered before
  // asking it.
  if (!stream.good()) return text.size();
  // The whitespace is skipped on a second stream, so that the stream under comparison neither
  // moves nor changes state.
  std::istringstream probe(text);
  probe.seekg(stream.tellg());
  probe >> std::ws;
  // Skipping whitespace up to the end sets eofbit on the probe, after which tellg gives no usable
  // place.
  return probe.eof() ? text.size() : static_cast<std::uint64_t>(probe.tellg());
}

// The stream's position after an extraction.
std::uint64_t position(std::istringstream& stream, const std::string& text) {
  if (stream.eof()) return text.size();
  std::istringstream::iostate state = stream.rdstate();
  // tellg returns -1 on a failed stream, so the state is cleared for the call and put back after
  // it for the comparison of states.
  stream.clear();
  const auto at = static_cast<std::uint64_t>(stream.tellg());
  stream.setstate(state);
  return at;
}

// A number written with a digit other than 0 before its exponent.
bool writtenAsNotZero(const std::string& number) {
  // Digits after the exponent sign must not count: "0e5" is a true zero and gives false at the e,
  // while "1e-400" gives true at its 1.
  for (const char c : number) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// The place each stream has reached is not compared directly; a difference shows in the values,
// starts and states of later steps, so a list of kinds should go on past the number of interest.
// The final state check is an ASSERT, which leaves only this function, so callers that loop must
// look for the failure themselves.
void expectSameAsStream(const std::string& text, const std::vector<Kind>& kinds,
                        std::size_t blockSize) {
  std::istringstream expected(text);
  // The scanner needs a stream of its own, since its reading must not move the one that supplies
  // the expected results.
  std::istringstream actual(text);
  NumberScanner scanner(actual, blockSize);
  for (std::size_t step = 0; step < kinds.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step) + " " + kindName(kinds[step]) +
                 ", block " + std::to_string(blockSize));
    // Where it began, and whether it failed out of range (the stream stores
    // its type's limits) or read a number too small as 0.0.
    const std::uint64_t start = nextStart(expected, text);
    bool outOfRange = false, underflowed = false;
    switch (kinds[step]) {
      case Kind::Unsigned: {
        // Both begin with the same unlikely value: an extraction that fails before it reaches any
        // character leaves it in place, while one that meets a wrong character stores 0.
        std::uint32_t a = 12345, b = 12345;
        expected >> a;
        scanner >> b;
        EXPECT_EQ(a, b);
        // Both conditions are needed: "4294967295" gives the same value without failing, and "x"
        // fails but stores 0.
        outOfRange = expected.fail() && a == std::numeric_limits<std::uint32_t>::max();
        break;
      }
      case Kind::Signed: {
        std::int32_t a = -12345, b = -12345;
        expected >> a;
        scanner >> b;
        EXPECT_EQ(a, b);
        // Too large gives the maximum and too small the minimum, so either limit together with a
        // failure means out of range.
        outOfRange = expected.fail() && (a == std::numeric_limits<std::int32_t>::max() ||
                                         a == std::numeric_limits<std::int32_t>::min());
        break;
      }
      case Kind::Double: {
        double a = 12.345, b = 12.345;
        expected >> a;
        scanner >> b;
        // Compared by bits because == takes -0.0 and 0.0 for equal.
        EXPECT_EQ(bits(a), bits(b)) << a << " vs " << b;
        outOfRange = expected.fail() && std::abs(a) == std::numeric_limits<double>::max();
        // A number too small for a double does not fail here, so the value alone can't tell
        // "1e-400" from "0.0"; the characters consumed, from the start to the stream's position
        // now, decide it.
        underflowed =
            !expected.fail() && a == 0.0 &&
            writtenAsNotZero(text.substr(start, position(expected, text) - start));
        EXPECT_EQ(scanner.lastUnderflowed(), underflowed);
        break;
      }
      case Kind::Space:
        expected >> std::ws;
        scanner.skipSpace();
        break;
    }
    // Skipping whitespace extracts no number, so there is no start or range report to compare
    // after it.
    if (kinds[step] != Kind::Space) {
      EXPECT_EQ(scanner.lastStart(), start);
      EXPECT_EQ(scanner.lastOutOfRange(), outOfRange);
    }
    // Checked before the states are cleared, and fatal: once the states differ, the later steps no
    // longer compare like with like.
    ASSERT_EQ(expected.rdstate(), actual.rdstate());
    // Only a failure is cleared. A number that ends the text sets eofbit alone, which stays: for
    // "-7" the first signed step reads -7, the second fails and leaves -12345, and the third
    // starts again from a cleared stream at the end.
    if (expected.fail()) {
      expected.clear();
      actual.clear();
    }
  }
}

// The small sizes put block edges inside signs, digits and exponents; a size of 1 puts one between
// every two characters. The last is the size a default plan uses.
const std::size_t kBlockSizes[] = {1, 2, 3, 7, 64, WorkPlan{}.readBlock};

// Texts at the edges of the stream's rules, and two that the 32-bit
// std::from_chars rounds twice.
const char* const kTricky[] = {"",
                               "   ",
                               " \t\n\v\f\r 42",
                               "+7",
                               "-7",
                               "+",
                               "-",
                               "- 5",
                               "+-5",
                               "--5",
                               ".5",
                               "-.5",
                               "+.5e1",
                               "5.",
                               "-5.",
                               ".",
                               "-.",
                               ".e5",
                               "1.e5",
                               "1e",
                               "1E",
                               "1e+",
                               "1e-",
                               "-1e-",
                               "1E5",
                               "1e+5",
                               "1e-5x",
                               "e5",
                               "E5",
                               "1e5e5",
                               "1e5.5",
                               "1.5.5",
                               "1..5",
                               "0x1A",
                               "0X1a",
                               "0e",
                               "0e5",
                               "inf",
                               "-inf",
                               "nan",
                               "infinity",
                               "00012",
                               "-000",
                               "0000.000",
                               "000e5",
                               "0.0000000000000000000000000000001",
                               "12345678901234567890",
                               "-12345678901234567890",
                               "99999999999999999999999999999",
                               "4294967295",
                               "4294967296",
                               "-4294967295",
                               "-4294967296",
                               "-1",
                               "-0",
                               "2147483647",
                               "2147483648",
                               "-2147483648",
                               "-2147483649",
                               "1e-400",
                               "-1e-400",
                               "4.9e-324",
                               "2.4703282292062327e-324",
                               "2.4703282292062328e-324",
                               "2.2250738585072011e-308",
                               "1e999",
                               "-1e999",
                               "1e99999999999999999999",
                               "1e-99999999999999999999",
                               "1.7976931348623157e308",
                               "1.7976931348623158e308",
                               "1.7976931348623159e308",
                               "-1.7976931348623159e308",
                               "9.95",
                               "9.96",
                               "-3.235238177477691e+37",
                               "3.147874403193734e+36",
                               "-0.0",
                               "-0e-999",
                               "0.1e310",
                               "100e-310",
                               "12abc",
                               "1,5",
                               "5\xff",
                               ("\xff"
                                "5"),  // split so that 5 is no hex digit of the escape
                               "3 4.5 -6 +7.25e1 8"};

TEST(NumberScanner, ExtractsTrickyTextAsTheStreamDoes) {
  for (const char* tricky : kTricky) {
    // The same text ends in three ways: at the end of the input, which sets eofbit; before a
    // space; and before more numbers, which show what was left unread.
    for (const std::string& text : {std::string(tricky), std::string(tricky) + " ",
                                    std::string(tricky) + "\n17 -2.5"}) {
      SCOPED_TRACE("text \"" + text + "\"");
      for (const Kind kind : {Kind::Unsigned, Kind::Signed, Kind::Double}) {
        for (const std::size_t block : kBlockSizes) {
          // Six steps of one kind go on past failures and past the end of the shorter texts.
          expectSameAsStream(text, std::vector<Kind>(6, kind), block);
          expectSameAsStream(text, {Kind::Space, kind, Kind::Space, kind, Kind::Double},
                             block);
        }
      }
    }
  }
}

TEST(NumberScanner, KeepsTheStreamRulesTheLoaderCountsOn) {
  struct Case {
    const char* text;
    std::uint32_t value;
    bool fail, eof;
  };
  // Negative text wraps modulo 2^32 without failing: "-1" gives 4294967295 and "-4294967295" gives
  // 1. "x" is not consumed, so the end is not reached.
  for (const Case& c :
       {Case{"-1", 4294967295u, false, true}, Case{"4294967296", 4294967295u, true, true},
        Case{"x", 0, true, false}, Case{"-4294967295", 1, false, true}}) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    NumberScanner scanner(in, WorkPlan{}.readBlock);
    // 7 is none of the expected values, so each result, the 0 for "x" included, must have been
    // stored.
    std::uint32_t v = 7;
    scanner >> v;
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(in.fail(), c.fail);
    EXPECT_EQ(in.eof(), c.eof);
  }
  // The space at the end matters: it stops "1e+" before the end of the text, so the last failure
  // comes without eofbit.
  std::istringstream in("-2147483649 2147483648 1e-400 1e999 1e+ ");
  NumberScanner scanner(in, WorkPlan{}.readBlock);
  std::int32_t low = 0, high = 0;
  double tiny = 1, huge = 1, broken = 1;
  scanner >> low;
  EXPECT_EQ(low, std::numeric_limits<std::int32_t>::min());
  // Without this the next extraction would fail at once and leave its variable as it was.
  in.clear();
  scanner >> high;
  EXPECT_EQ(high, std::numeric_limits<std::int32_t>::max());
  in.clear();
  scanner >> tiny;
  EXPECT_EQ(tiny, 0.0);
  EXPECT_TRUE(in.good());
  scanner >> huge;
  EXPECT_EQ(huge, std::numeric_limits<double>::max());
  EXPECT_TRUE(in.fail());
  in.clear();
  scanner >> broken;
  EXPECT_EQ(broken, 0.0);
  EXPECT_TRUE(in.fail());
  EXPECT_FALSE(in.eof());
}

TEST(NumberScanner, CollectsNumbersLongerThanManyBlocks) {
  // These are ordinary values whose parts are not: 5001 digits times 10^-4990 is about 1.78e10,
  // the zeros lead to -35, and the last is 0.1. Dropping digits or scaling too early would
  // overflow or underflow.
  const std::string longDigits = "1" + std::string(5000, '7') + ".25e-4990";
  const std::string leadingZeros = "-" + std::string(100000, '0') + "3.5e1";
  const std::string longFraction = "0." + std::string(3000, '0') + "1e3000";
  for (const std::string& text : {longDigits, leadingZeros, longFraction}) {
    for (const std::size_t block : {std::size_t{3}, std::size_t{4096}}) {
      expectSameAsStream(text + " 5", {Kind::Double, Kind::Signed, Kind::Double}, block);
      // The unsigned step stops at the point, so the double step begins there: the first text
      // overflows, then leaves ".25e-4990", which underflows.
      expectSameAsStream(text, {Kind::Unsigned, Kind::Double}, block);
    }
  }
}

// Text built from the characters that matter to the rules, at random but
// always the same (fixed start value), read as a random mix of kinds.
TEST(NumberScanner, ExtractsGeneratedTextAsTheStreamDoes) {
  std::mt19937 random(20240611u);
  // Repeated characters come up more often: 0 and 9 each fill 4 of the 30 places.
  const std::string alphabet = "0000123456789999..eE+-+-  \n\txi";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  // The range must match the enumerators of Kind, since the numbers are cast to it below.
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<std::size_t> block(0, std::size(kBlockSizes) - 1);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += alphabet[pick(random)];
    std::vector<Kind> kinds(12);
    for (Kind& k : kinds) k = static_cast<Kind>(kind(random));
    SCOPED_TRACE("text \"" + text + "\"");
    expectSameAsStream(text, kinds, kBlockSizes[block(random)]);
    // A fatal failure in the helper only returns from the helper; without this the remaining
    // rounds would run on.
    if (HasFatalFailure()) return;
  }
}

// Many well-formed numbers of every size in one text, as matrix files hold
// them, read across block boundaries.
TEST(NumberScanner, ExtractsGeneratedNumbersAsTheStreamDoes) {
  std::mt19937_64 random(977u);
  std::uniform_int_distribution<int> form(0, 5);
  std::string text;
  std::vector<Kind> kinds;
  char field[64];
  for (int i = 0; i < 30000; ++i) {
    const std::uint64_t b = random();
    double v;
    // Taking random bits as a double spreads the values over the whole range of exponents, tiny
    // and huge alike.
    std::memcpy(&v, &b, sizeof v);
    switch (form(random)) {
      case 0:
        // Only a NaN differs from itself. Its text is no number to the stream, which would stay
        // stuck there and fail every later step.
        if (v != v) v = 1.5;
        std::snprintf(field, sizeof field, "%.17g", v);
        kinds.push_back(Kind::Double);
        break;
      case 1:
        std::snprintf(field, sizeof field, "%.3e",
                      static_cast<double>(static_cast<std::int64_t>(b)) * 1e-9);
        kinds.push_back(Kind::Double);
        break;
      case 2:
        std::snprintf(field, sizeof field, "%.*f", static_cast<int>(b % 20),
                      static_cast<double>(b % 100000) / 7.0);
        kinds.push_back(Kind::Double);
        break;
      case 3:
        // Shifts of 0 to 62 give numbers of every length, many too large for an int32. Those fail
        // but their digits are consumed, so the next kind still meets its own field.
        std::snprintf(field, sizeof field, "%lld",
                      static_cast<long long>(b) >> static_cast<int>(b % 63));
        kinds.push_back(Kind::Signed);
        break;
      case 4:
        std::snprintf(field, sizeof field, "%llu",
                      static_cast<unsigned long long>(b >> static_cast<int>(b % 64)));
        kinds.push_back(Kind::Unsigned);
        break;
      default:
        std::snprintf(field, sizeof field, "%d", static_cast<int>(b % 20001) - 10000);
        // Negative fields are also read as unsigned, where they wrap.
        kinds.push_back(b % 2 ? Kind::Signed : Kind::Unsigned);
        break;
    }
    text += field;
    text += (b % 7 == 0) ? "\n" : " ";
  }
  for (const std::size_t block : {std::size_t{1000}, std::size_t{65536}})
    expectSameAsStream(text, kinds, block);
}

}  // namespace
