#pragma once

#include <cstdint>

#include "matrix/number_scanner.h"
#include "work/work_plan.h"

// The pairs section of the matrix file: up to `count` pairs, pair k read as
// `numbers >> values[k] >> columns[k]`, ending early only when the input runs
// out, so that the pairs the file does not hold keep the zeros they had. The
// stream's state afterwards, and whatever further reading finds, are those of
// the extractions one by one. When the plan has threads for at least
// plan.minPairs pairs, batches of plain numbers are converted on them first
// (pair_reader.cpp). Returns how many pairs those batches took.
std::uint32_t readPairs(NumberScanner& numbers, double* values, std::int32_t* columns,
                        std::uint32_t count, const WorkPlan& plan);
