#pragma once

#include <cstdint>
#include <ostream>

class LowerMatrix;
class Progress;
struct WorkPlan;

// The triangle table of `m` written to `out` by `plan`, its stored zeros
// reported on the console as their rows are written: what writeTable writes
// to outFile before it closes it. Returns the rows that a crew formatted, so
// that a test can see the threaded writer at work: none when the table is not
// worth threads or no thread could be had. How far the writing has come is
// shown on `progress`, if any.
std::uint32_t writeTriangleTable(const LowerMatrix& m, std::ostream& out,
                                 const WorkPlan& plan, Progress* progress = nullptr);
