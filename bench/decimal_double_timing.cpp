// The plain numbers of the dense workload read as the pair reader reads them,
// by NumberScanner::plainDouble and by std::from_chars alone: the best of 15
// rounds of each, taking turns, in nanoseconds a value. A plain timing loop,
// without Google Benchmark, so that the Windows build has it too.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/dense_values.h"
#include "matrix/number_scanner.h"

namespace {

constexpr std::size_t kValues = 1 << 16;
constexpr int kReadings = 20;  // of all the values, a round

template <typename Read>
double timeRound(const std::string& text, std::vector<double>& values, Read read) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < kReadings; ++k) {
    const char* p = text.data();
    const char* const last = p + text.size();
    for (double& v : values) p = read(p, last, v) + 1;
    if (p != last) std::abort();
  }
  const std::chrono::duration<double, std::nano> took =
      std::chrono::steady_clock::now() - start;
  return took.count() / (static_cast<double>(kValues) * kReadings);
}

}  // namespace

int main() {
  const std::string text = denseValuesText(kValues);
  std::vector<double> values(kValues);
  double plain = 1e9, library = 1e9, sum = 0.0;
  for (int r = 0; r < 15; ++r) {
    plain = std::min(
        plain, timeRound(text, values, [](const char* p, const char* last, double& v) {
          return NumberScanner::plainDouble(p, last, v);
        }));
    sum += values[r];
    library = std::min(
        library, timeRound(text, values, [](const char* p, const char* last, double& v) {
          return std::from_chars(p, last, v).ptr;
        }));
    sum += values[r];
  }
  std::printf("plainDouble %.2f ns a value, std::from_chars %.2f ns (%g)\n", plain,
              library, sum);
}
