#pragma once

#include <cstdint>

#include "matrix/number_scanner.h"
#include "work/work_plan.h"

// The pairs section of the matrix file: up to `count` pairs, pair k read as
// `numbers >> values[k] >> columns[k]`, ending early only when the input runs
// out; the pairs, or the half of one, that the file does not hold are set to
// 0.0 and column 0. Nothing needs to be in the arrays beforehand. The
// stream's state afterwards, and whatever further reading finds, are those of
// the extractions one by one. When the plan has threads for at least
// plan.minPairs pairs, batches of plain numbers are converted on them first
// (pair_reader.cpp). Returns how many pairs those batches took.
std::uint32_t readPairs(NumberScanner& numbers, double* values, std::int32_t* columns,
                        std::uint32_t count, const WorkPlan& plan);
