// The block scanner against the stream's own extraction on the same bytes.
// The first bytes of an input choose the block size and the sequence of
// extractions; the rest is the text. Any difference in a value (also one
// stored on failure) or in the stream state aborts. The plain numbers that
// the pair reader converts, and the decimals read as a whole text, are held
// to std::from_chars too, from each of the text's first eight bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/number_scanner.h"
#include "support/plain_reference.h"
#include "work/work_plan.h"

namespace {

enum class Kind { Unsigned, Signed, Double, Space };

[[noreturn]] void difference(const char* what, std::size_t step) {
  std::fprintf(stderr, "number_scanner: %s differs at step %zu\n", what, step);
  std::abort();
}

template <typename T>
void compare(std::istringstream& expected, NumberScanner& scanner, std::size_t step,
             T start) {
  T a = start, b = start;
  expected >> a;
  scanner >> b;
  if (std::memcmp(&a, &b, sizeof a) != 0) difference("value", step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Small blocks put block edges inside numbers; 0 means the program's own.
  const std::size_t blockSizes[] = {WorkPlan{}.readBlock, 1, 2, 3, 5, 16, 64, 4096};
  const std::size_t blockSize = blockSizes[data[0] % 8];
  // Two bits of each of the next bytes name one extraction, up to 16 steps.
  const std::size_t steps = 1 + data[1] % 16;
  const std::size_t kindBytes = (steps + 3) / 4;
  if (size < 2 + kindBytes) return 0;
  std::vector<Kind> kinds;
  for (std::size_t s = 0; s < steps; ++s)
    kinds.push_back(static_cast<Kind>((data[2 + s / 4] >> (2 * (s % 4))) & 3));
  const std::string text(reinterpret_cast<const char*>(data) + 2 + kindBytes,
                         size - 2 - kindBytes);

  for (std::size_t start = 0; start < text.size() && start < 8; ++start) {
    // Exactly as long as the text, so that a read past its end is caught.
    const std::vector<char> buffer(text.begin() + static_cast<std::ptrdiff_t>(start),
                                   text.end());
    if (!plainDifference(buffer.data(), buffer.data() + buffer.size()).empty())
      difference("plain number", start);
    if (!wholeDifference(buffer.data(), buffer.data() + buffer.size()).empty())
      difference("whole number", start);
  }

  std::istringstream expected(text);
  std::istringstream actual(text);
  NumberScanner scanner(actual, blockSize);
  for (std::size_t step = 0; step < kinds.size(); ++step) {
    switch (kinds[step]) {
      case Kind::Unsigned:
        compare<std::uint32_t>(expected, scanner, step, 12345u);
        break;
      case Kind::Signed:
        compare<std::int32_t>(expected, scanner, step, -12345);
        break;
      case Kind::Double:
        compare<double>(expected, scanner, step, 12.345);
        break;
      case Kind::Space:
        expected >> std::ws;
        scanner.skipSpace();
        break;
    }
    if (expected.rdstate() != actual.rdstate()) difference("state", step);
    // Cleared on both, so that the next step shows what a failure consumed.
    if (expected.fail()) {
      expected.clear();
      actual.clear();
    }
  }
  return 0;
}
