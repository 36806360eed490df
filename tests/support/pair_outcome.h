#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "work/work_plan.h"

// Everything the program's pair reader leaves behind, and what further
// reading of the stream finds after it.
struct PairOutcome {
  std::vector<std::uint64_t> values;  // bits, so that -0.0 and NaN compare
  std::vector<std::int32_t> columns;
  std::ios_base::iostate state = std::ios_base::goodbit;
  std::vector<std::uint64_t> after;
  std::vector<std::ios_base::iostate> afterStates;
  std::uint32_t batched = 0;  // pairs the threads took; not compared
};

bool operator==(const PairOutcome& a, const PairOutcome& b);
std::ostream& operator<<(std::ostream& out, const PairOutcome& o);

// The pairs section read by the program's readPairs() from `in`, after a
// first number read alone as the order is, with the plan's threads, batches
// and blocks.
PairOutcome readPairsFrom(std::istream& in, std::uint32_t count, const WorkPlan& plan);
PairOutcome readPairsFrom(const std::string& text, std::uint32_t count,
                          const WorkPlan& plan);

// A plan whose threads read every pair section, in pieces of these sizes.
WorkPlan pairPlan(unsigned threads, std::size_t batch, std::size_t block);
