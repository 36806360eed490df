#pragma once

#include <cstdint>
#include <cstring>

// A double's bits: tells -0.0 from 0.0 and compares NaNs.
inline std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
