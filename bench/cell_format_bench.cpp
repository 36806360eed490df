// The cell formatter alone, on values like the dense workload's (17 digits,
// magnitudes 0.001 to 1000, either sign) and on values near rounding ties,
// which take the exact conversion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "report/cell_format.h"

namespace {

// The generator starts from a fixed number, so each run formats the same 65536 values.
std::vector<double> denseValues() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  std::vector<double> values(1 << 16);
  for (double& v : values) v = (random() & 1 ? -1.0 : 1.0) * magnitude(random);
  return values;
}

// Three-digit numbers ending in 5 lie halfway between two-digit ones: 105 with exponent 0 gives
// about 1.05, between 1.0 and 1.1. The power of ten is itself rounded, so a value may fall just
// beside its tie.
std::vector<double> tieValues() {
  std::vector<double> values;
  for (int exponent = -20; exponent <= 20; ++exponent)
    for (int digits = 105; digits < 1000; digits += 10)
      values.push_back(digits * std::pow(10.0, exponent - 2));
  return values;
}

void formatAll(benchmark::State& state, const std::vector<double>& values) {
  const CellFormat format;
  // Room for the longest cell for every value, since value() is given no end to stop at.
  std::vector<char> text(values.size() * CellFormat::kMaxLength);
  for (auto _ : state) {
    char* out = text.data();
    // One value in 64 is written with the upper-case flag set.
    for (std::size_t i = 0; i < values.size(); ++i)
      out = format.value(out, values[i], (i & 63) == 0);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void denseCells(benchmark::State& state) { formatAll(state, denseValues()); }
void tieCells(benchmark::State& state) { formatAll(state, tieValues()); }

}  // namespace

BENCHMARK(denseCells);
BENCHMARK(tieCells);
