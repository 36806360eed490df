#pragma once

#include <filesystem>
#include <string>

#include "check/file_check.h"
#include "check/findings.h"
#include "work/work_plan.h"

class Progress;

// The whole-file mistakes people make writing a matrix file (columns counted
// from 0, the upper triangle, a section left out, ...), each found by a
// reading of the file as that mistake would have it: the walk of the file
// with the sections the mistake gives it (MatrixWalk::Layout), its entries
// changed as the help says on their way to a judge of the changed file. A
// help is given exactly when the changed file has no error and no
// structural warning; a change that leaves entries out must lose no value.
//
// Whether the findings show that the file's structure is not what was
// meant: an error, or a warning other than the values' own (zero,
// underflow). Only such a file is read again for its mistakes.
bool showsStructure(const Findings& findings);

// The helps for the regular file `file`, whose check gave `report`, each at
// the first place that shows its mistake. Each mistake that the findings
// point to costs one more reading of the file at most, which stops at the
// first thing that the changed file would be refused or warned for; only a
// check that took the memory of the row starts reads the file again, each
// reading taking at most twice as much, and a reading that cannot have its
// memory gives no help. How far each reading has come is
// shown on `progress`, if any, as `what`.
Findings findHelps(const std::filesystem::path& file, const FileReport& report,
                   const WorkPlan& plan, Progress* progress = nullptr,
                   const std::string& what = std::string());
