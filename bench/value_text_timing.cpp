// The converter's writing of values alone, timed by a plain loop so that
// the Windows build can be timed under Wine too: nanoseconds a value for
// putValue() and for std::to_chars, the best of several rounds.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/dense_values.h"
#include "convert/number_text.h"

namespace {

template <typename Put>
double bestNanoseconds(const std::vector<double>& values, Put put) {
  std::vector<char> text(values.size() * (kValueBytes + 1));
  double best = 1e300;
  unsigned long long bytes = 0;
  for (int round = 0; round < 15; ++round) {
    const auto start = std::chrono::steady_clock::now();
    char* out = text.data();
    for (const double value : values) {
      out = put(out, value);
      *out++ = '\n';
    }
    const std::chrono::duration<double, std::nano> took =
        std::chrono::steady_clock::now() - start;
    bytes += static_cast<unsigned long long>(out - text.data());
    best = std::min(best, took.count() / static_cast<double>(values.size()));
  }
  // The text is used, so that the loop cannot go.
  if (bytes == 0) std::puts("no text");
  return best;
}

}  // namespace

int main() {
  const std::vector<double> values = denseWorkloadValues(1 << 20);
  std::printf("putValue    %6.1f ns a value\n", bestNanoseconds(values, putValue));
  std::printf("std::to_chars %4.1f ns a value\n",
              bestNanoseconds(values, [](char* to, double value) {
                return std::to_chars(to, to + kValueBytes, value).ptr;
              }));
  return 0;
}
