/*
 * Runs a NumberScanner over a stream and records what it read, so that a reading with threads can
 * be held to one without. readPairs() takes the order alone, lets the scanner read pairs in
 * parallel when there is more than one thread, and finishes in a plain loop from where that
 * stopped.
 */
#include "support/pair_loop.h"

#include <cstring>
#include <sstream>

#include "matrix/number_scanner.h"

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

bool operator==(const Outcome& a, const Outcome& b) {
  // taken is left out, since two readings may share the work differently and still agree; the
  // printout shows it.
  return a.values == b.values && a.columns == b.columns && a.state == b.state &&
         a.after == b.after && a.afterStates == b.afterStates;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "state " << o.state << ", pairs taken in parallel " << o.taken << ", values";
  for (std::uint64_t v : o.values) out << ' ' << std::hex << v << std::dec;
  out << ", columns";
  for (std::int32_t c : o.columns) out << ' ' << c;
  out << ", after";
  for (std::size_t i = 0; i < o.after.size(); ++i)
    out << ' ' << std::hex << o.after[i] << std::dec << '/' << o.afterStates[i];
  return out;
}

Outcome readPairs(std::istream& in, std::uint32_t count, unsigned threads,
                  std::size_t batch, std::size_t block) {
  NumberScanner scanner(in, block);
  // The first number is read one at a time, as the order is.
  std::uint32_t order = 0;
  scanner >> order;
  // The loop below does not write the extra last slot, but it is compared too, so a stray write
  // there shows.
  std::vector<double> values(count + 1, 0.0);
  std::vector<std::int32_t> columns(count + 1, 0);
  Outcome outcome;
  auto more = [&] {
    if (!in.good()) return false;
    scanner.skipSpace();
    return in.good();
  };
  std::uint32_t k = 0;
  if (threads > 1 && in.good())
    k = outcome.taken =
        scanner.readPairs(values.data(), columns.data(), count, threads, batch);
  for (; k < count && more(); ++k) {
    scanner >> values[k];
    if (more()) scanner >> columns[k];
  }
  outcome.state = in.rdstate();
  for (double v : values) outcome.values.push_back(bits(v));
  outcome.columns = columns;
  // Where reading stopped shows in what follows.
  for (int i = 0; i < 4; ++i) {
    // Only failbit is cleared, so reading can go on after a bad number while the end of the stream
    // stays known. An untouched v shows as -1.0.
    in.clear(in.rdstate() & ~std::ios_base::failbit);
    double v = -1.0;
    scanner >> v;
    outcome.after.push_back(bits(v));
    outcome.afterStates.push_back(in.rdstate());
  }
  return outcome;
}

Outcome readText(const std::string& text, std::uint32_t count, unsigned threads,
                 std::size_t batch, std::size_t block) {
  std::istringstream in(text);
  return readPairs(in, count, threads, batch, block);
}
