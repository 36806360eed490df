// The pairs read on several threads against the same pairs read one number at
// a time: the first bytes of an input choose the number of pairs, the
// threads and the batch and block sizes (small, so that the seams between
// batches and blocks fall everywhere); the rest is the text. Any difference
// in the values, the columns, the stream state or what reading finds
// afterwards aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/pair_outcome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t count = data[0];
  const unsigned threads = 2 + data[1] % 7;
  const std::size_t batch = 1 + data[2] % 128;
  const std::size_t block = 1 + data[3] % 32;
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  const PairOutcome alone = readPairsFrom(text, count, pairPlan(1, batch, block));
  const PairOutcome shared = readPairsFrom(text, count, pairPlan(threads, batch, block));
  if (!(alone == shared)) {
    std::cerr << "pair_reader: " << threads << " threads, batch " << batch << ", block "
              << block << "\n  one at a time: " << alone << "\n  shared: " << shared
              << "\n";
    std::abort();
  }
  return 0;
}
