#pragma once

// The double nearest a decimal number, for the numbers matrix files mostly
// hold, told without the standard library: an optional '-', up to 19
// significant digits with at most one point, an optional exponent, then
// whitespace. Whenever it decides, it ends where std::from_chars ends and
// gives the double nearest the text, bit for bit: what std::from_chars gives
// on the 64-bit builds, and what the stream gives on every build (the 32-bit
// std::from_chars rounds some of them twice, on the x87 stack). What it
// cannot tell exactly (more digits, results that overflow or are not normal
// doubles, products too close to a rounding boundary) it leaves undecided,
// for std::from_chars.
//
// The method: the digits as a 64-bit integer w, the number w x 10^q. When w
// and 10^q are both exact doubles (w <= 2^53, |q| <= 22) one multiply or
// divide rounds once, exactly. Otherwise w times a 128-bit power of five,
// truncated, gives the mantissa with a bounded error (decimal_double.cpp says
// why it is small enough), and the rounding is known unless the product lies
// within that error of a rounding boundary.

// How a number was read: the path a test can count.
enum class DecimalPath {
  kUndecided,  // left to std::from_chars
  kExact,      // w and 10^q exact doubles: one rounded operation
  kProduct,    // w times a power of five
};

// Reads the number at `first` (before `last`, which is not `first`): sets
// `value` and `end` (at the whitespace after it) only when it decides.
DecimalPath readDecimal(const char* first, const char* last, double& value,
                        const char*& end);

// As readDecimal, for a number that is all of first..last, with nothing after
// it: the text the scanner has collected.
DecimalPath readWholeDecimal(const char* first, const char* last, double& value);
