/*
 * Runs the pair reader under a chosen plan and packs what it leaves behind into one comparable
 * record. The scanner and the reader share a single stream, so the order comes off first, then the
 * pairs, then four probing reads. Outcomes of different plans can thus be held against each other.
 */
#include "support/pair_outcome.h"

#include <sstream>

#include "matrix/number_scanner.h"
#include "matrix/pair_reader.h"
#include "support/bits.h"

bool operator==(const PairOutcome& a, const PairOutcome& b) {
  return a.values == b.values && a.columns == b.columns && a.state == b.state &&
         a.after == b.after && a.afterStates == b.afterStates;
}

std::ostream& operator<<(std::ostream& out, const PairOutcome& o) {
  out << "state " << o.state << ", pairs taken in batches " << o.batched << ", values";
  // std::hex sticks to the stream; without std::dec the columns after it would print in
  // hexadecimal.
  for (std::uint64_t v : o.values) out << ' ' << std::hex << v << std::dec;
  out << ", columns";
  for (std::int32_t c : o.columns) out << ' ' << c;
  out << ", after";
  for (std::size_t i = 0; i < o.after.size(); ++i)
    out << ' ' << std::hex << o.after[i] << std::dec << '/' << o.afterStates[i];
  return out;
}

PairOutcome readPairsFrom(std::istream& in, std::uint32_t count, const WorkPlan& plan) {
  NumberScanner scanner(in, plan.readBlock);
  std::uint32_t order = 0;
  scanner >> order;
  // All count + 1 slots are kept and compared, the extra one included.
  std::vector<double> values(count + 1, 0.0);
  std::vector<std::int32_t> columns(count + 1, 0);
  PairOutcome outcome;
  outcome.batched =
      readPairs(scanner, values.data(), columns.data(), count, plan).batched;
  // Taken before the probing reads, which can change the stream's state.
  outcome.state = in.rdstate();
  for (double v : values) outcome.values.push_back(bits(v));
  outcome.columns = columns;
  // Where reading stopped shows in what follows.
  for (int i = 0; i < 4; ++i) {
    // Only failbit goes; eofbit and badbit stay to be recorded.
    in.clear(in.rdstate() & ~std::ios_base::failbit);
    double v = -1.0;
    scanner >> v;
    outcome.after.push_back(bits(v));
    outcome.afterStates.push_back(in.rdstate());
  }
  return outcome;
}

PairOutcome readPairsFrom(const std::string& text, std::uint32_t count,
                          const WorkPlan& plan) {
  std::istringstream in(text);
  return readPairsFrom(in, count, plan);
}

WorkPlan pairPlan(unsigned threads, std::size_t batch, std::size_t block) {
  WorkPlan plan;
  plan.threads = threads;
  plan.readBatch = batch;
  plan.readBlock = block;
  plan.minPairs = 1;
  return plan;
}
