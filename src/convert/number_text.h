#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

// Numbers as a conversion writes them. A value is the shortest text that
// reads back as the very same double (std::to_chars without a precision),
// which both the matrix file's reader and Matrix Market's readers take.
constexpr std::size_t kValueBytes = 24;    // "-2.2250738585072014e-308"
constexpr std::size_t kIntegerBytes = 20;  // 2^64 - 1

inline char* putValue(char* to, double value) {
  return std::to_chars(to, to + kValueBytes, value).ptr;
}

// In 32 bits where it fits: a 32-bit build divides 64-bit numbers by a call.
inline char* putInteger(char* to, std::uint64_t value) {
  if (value <= 0xFFFFFFFFu)
    return std::to_chars(to, to + kIntegerBytes, static_cast<std::uint32_t>(value)).ptr;
  return std::to_chars(to, to + kIntegerBytes, value).ptr;
}
