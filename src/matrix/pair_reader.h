#pragma once

#include <cstdint>

#include "matrix/number_scanner.h"
#include "work/work_plan.h"

// The pairs section of the matrix file: up to `count` pairs, pair k read as
// `numbers >> values[k] >> columns[k]`, ending early only when the input runs
// out; the pairs, or the half of one, that the file does not hold are then
// set to 0.0 and column 0, so nothing needs to be in the arrays beforehand.
// After a number that does not read, the pairs past it are left as they are. The
// stream's state afterwards, and whatever further reading finds, are those of
// the extractions one by one. When the plan has threads for at least
// plan.minPairs pairs, batches of plain numbers are converted on them first
// (pair_reader.cpp). Returns how many pairs those batches took.
std::uint32_t readPairs(NumberScanner& numbers, double* values, std::int32_t* columns,
                        std::uint32_t count, const WorkPlan& plan);
