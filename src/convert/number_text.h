#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

// Numbers as a conversion writes them. A value is the shortest text that
// reads back as the very same double (std::to_chars without a precision),
// which both the matrix file's reader and Matrix Market's readers take.
// The longest text is 24 bytes ("-2.2250738585072014e-308"), but a value
// is written in pieces of fixed size: the room from where it starts must be
// kValueBytes.
constexpr std::size_t kValueBytes = 25;
constexpr std::size_t kIntegerBytes = 20;  // 2^64 - 1

// The text std::to_chars gives a normal value of magnitude from 2^-30 to
// below 2^52, written into the room of kValueBytes at `to`, and its end;
// null for any other value.
char* putShortestInRange(char* to, double value);

// std::to_chars is slower on these values in both builds, and in a 32-bit
// build does its 64-bit arithmetic by calls.
inline char* putValue(char* to, double value) {
  if (char* const end = putShortestInRange(to, value)) return end;
  return std::to_chars(to, to + kValueBytes, value).ptr;
}

// In 32 bits where it fits: a 32-bit build divides 64-bit numbers by a call.
inline char* putInteger(char* to, std::uint64_t value) {
  if (value <= 0xFFFFFFFFu)
    return std::to_chars(to, to + kIntegerBytes, static_cast<std::uint32_t>(value)).ptr;
  return std::to_chars(to, to + kIntegerBytes, value).ptr;
}
