// The converter's writing of values alone: putValue() against the standard
// library's std::to_chars, on values like the dense workload's.
#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

#include "bench/dense_values.h"
#include "convert/number_text.h"

namespace {

// Drawn on the first call and kept, so both benchmarks write the same values and the drawing stays
// outside the timed loop.
const std::vector<double>& values() {
  static const std::vector<double> held = denseWorkloadValues(1 << 16);
  return held;
}

template <typename Put>
void writeAll(benchmark::State& state, Put put) {
  const std::vector<double>& v = values();
  // One byte more than kValueBytes for each value holds its newline.
  std::vector<char> text(v.size() * (kValueBytes + 1));
  for (auto _ : state) {
    char* out = text.data();
    for (const double value : v) {
      out = put(out, value);
      *out++ = '\n';
    }
    // The end pointer and the memory count as used, so the writes cannot be optimized away.
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * v.size()));
}

void putValues(benchmark::State& state) { writeAll(state, putValue); }
// Without a format or precision, std::to_chars writes the shortest text that reads back as the
// same double.
void libraryValues(benchmark::State& state) {
  writeAll(state, [](char* to, double value) {
    return std::to_chars(to, to + kValueBytes, value).ptr;
  });
}

}  // namespace

BENCHMARK(putValues);
BENCHMARK(libraryValues);
