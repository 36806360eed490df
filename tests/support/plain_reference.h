#pragma once

#include <string>

// What NumberScanner::plainDouble is to give at first..last, from the
// standard library: the number std::from_chars reads there when it reads
// one in range up to whitespace before `last`, after an optional '-' and a
// digit or a point; its value as the stream reads that text, which the
// scanner promises. Where this build's std::from_chars rounds otherwise (the
// 32-bit libstdc++ rounds some twice, on the x87 stack), `misrounded` says so.
struct PlainReading {
  const char* end = nullptr;  // null: not a plain number
  double value = 0.0;
  bool misrounded = false;
};

PlainReading plainReference(const char* first, const char* last);

// How plainDouble at first..last differs from plainReference; empty when
// it gives the same end and the same value bit for bit.
std::string plainDifference(const char* first, const char* last);
