// The plain numbers of the dense workload read as the pair reader reads them,
// one after the other, by NumberScanner::plainDouble and by std::from_chars
// alone; per_value is the time of one.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "matrix/number_scanner.h"

namespace {

// `count` values like the dense workload's (17 significant digits as
// %.17g writes them, magnitudes 0.001 to 1000, either sign), each followed
// by a space: the same text every time.
std::string denseValuesText(std::size_t count) {
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  std::string text;
  char value[32];
  for (std::size_t i = 0; i < count; ++i) {
    const double v = (random() & 1 ? -1.0 : 1.0) * magnitude(random);
    text.append(value, std::to_chars(value, value + sizeof value, v,
                                     std::chars_format::general, 17)
                           .ptr);
    text += ' ';
  }
  return text;
}

constexpr std::size_t kValues = 1 << 16;

template <typename Read>
void readAll(benchmark::State& state, Read read) {
  const std::string text = denseValuesText(kValues);
  std::vector<double> values(kValues);
  for (auto _ : state) {
    const char* p = text.data();
    const char* const last = p + text.size();
    for (double& v : values) p = read(p, last, v) + 1;
    if (p != last) std::abort();
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(kValues),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void plainDouble(benchmark::State& state) {
  readAll(state, [](const char* p, const char* last, double& v) {
    return NumberScanner::plainDouble(p, last, v);
  });
}

void fromChars(benchmark::State& state) {
  readAll(state, [](const char* p, const char* last, double& v) {
    return std::from_chars(p, last, v).ptr;
  });
}

}  // namespace

BENCHMARK(plainDouble);
BENCHMARK(fromChars);
