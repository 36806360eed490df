#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "work/work_plan.h"

class Progress;

// tritable --check: checks each named file (UTF-8) in turn and writes to
// `out` its findings in the order of their places, a note for every kind of
// which more were found than shown, and its summary. With `picture` (one
// file) it then writes "output.png" of a file without errors, as a run with
// --picture draws it, and of a file with errors says that it writes none. It
// opens nothing else for writing. How far the reading of each file has come
// is shown on `progress`, if any.
//
// Returns 0 when no file has an error or a warning and the picture, if
// asked for, is on disk; 1 otherwise, also after "mem_alloc_err" when memory
// runs out.
int checkFiles(const std::vector<std::string>& names, bool picture, const WorkPlan& plan,
               std::ostream& out, Progress* progress = nullptr);
