#pragma once

#include <cstdint>

#include "convert/market_reader.h"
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
