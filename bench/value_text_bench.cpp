// The converter's writing of values alone: putValue() against the standard
// library's std::to_chars, on values like the dense workload's.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <vector>

#include "convert/number_text.h"

namespace {

// Values as the dense workload holds them (make_matrix.cpp): magnitudes
// 0.001 to 1000 drawn uniformly, either sign, mostly 16 or 17 digits long.
std::vector<double> denseWorkloadValues(std::size_t count) {
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  std::vector<double> values(count);
  for (double& v : values) v = (random() & 1 ? -1.0 : 1.0) * magnitude(random);
  return values;
}

const std::vector<double>& values() {
  static const std::vector<double> held = denseWorkloadValues(1 << 16);
  return held;
}

template <typename Put>
void writeAll(benchmark::State& state, Put put) {
  const std::vector<double>& v = values();
  std::vector<char> text(v.size() * (kValueBytes + 1));
  for (auto _ : state) {
    char* out = text.data();
    for (const double value : v) {
      out = put(out, value);
      *out++ = '\n';
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.size()));
}

void putValues(benchmark::State& state) { writeAll(state, putValue); }
void libraryValues(benchmark::State& state) {
  writeAll(state, [](char* to, double value) {
    return std::to_chars(to, to + kValueBytes, value).ptr;
  });
}

}  // namespace

BENCHMARK(putValues);
BENCHMARK(libraryValues);
