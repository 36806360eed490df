#pragma once

#include <cstdint>

#include "convert/market_reader.h"
#include "convert/number_text.h"
#include "convert/text_out.h"
#include "work/work_crew.h"
#include "work/work_plan.h"

// Writes `m` as a matrix file, in the form every conversion gives: the order
// on a line of its own, the diagonal values ten to a line, the row starts ten
// to a line, then every pair on a line of its own, "VALUE COLUMN"; values as
// number_text.h writes them, line feeds on every platform. Formatted on
// `crew` (which may be empty) a round at a time; returns the rounds the crew
// formatted.
std::uint64_t writeMatrixFile(const LowerArrays& m, WorkCrew& crew, const WorkPlan& plan,
                              TextOut& out);

// The same file's head, all of it before the pairs: the order, diag[1..n]
// and rowStart[1..n+1]; returns the rounds the crew formatted.
std::uint64_t writeMatrixHead(std::uint32_t n, const double* diag,
                              const std::int32_t* rowStart, WorkCrew& crew,
                              const WorkPlan& plan, TextOut& out);

// A pair's line, "VALUE COLUMN\n", at most kPairBytes long.
constexpr std::size_t kPairBytes = kValueBytes + kIntegerBytes + 2;
inline char* putPair(char* to, double value, std::int32_t column) {
  to = putValue(to, value);
  *to++ = ' ';
  to = putInteger(to, static_cast<std::uint64_t>(column));
  *to++ = '\n';
  return to;
}
