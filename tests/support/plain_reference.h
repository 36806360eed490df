#pragma once

#include <string>

// What NumberScanner::plainDouble is to give at first..last, from the
// standard library: the number std::from_chars reads there when it reads
// one in range up to whitespace before `last`, after an optional '-' and a
// digit or a point. Its value as std::from_chars gives it and as the stream
// reads that text; they differ only where this build's std::from_chars
// rounds otherwise than the stream (the 32-bit libstdc++ rounds some twice,
// on the x87 stack, and some long ones near the subnormals wrongly).
struct PlainReading {
  const char* end = nullptr;  // null: not a plain number
  double library = 0.0;
  double stream = 0.0;
};

PlainReading plainReference(const char* first, const char* last);

// How plainDouble at first..last differs from plainReference; empty when it
// ends where from_chars ends, with the stream's value where readDecimal
// decides (the double nearest the text, which the scanner promises) and
// from_chars's where it leaves the text to it.
std::string plainDifference(const char* first, const char* last);

// How readWholeDecimal at first..last, where it decides, differs from what
// std::from_chars reads as the whole text, with the stream's value; empty
// when it does not.
std::string wholeDifference(const char* first, const char* last);
