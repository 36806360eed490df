// The plain numbers of the dense workload read as the pair reader reads them,
// one after the other, by NumberScanner::plainDouble and by std::from_chars
// alone; per_value is the time of one.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/dense_values.h"
#include "matrix/number_scanner.h"

namespace {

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
