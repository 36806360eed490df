#pragma once

#include <string>

#include "work/work_plan.h"

// What writing the table of a matrix file gives: the table and the console.
struct Tabulated {
  std::string table, console;
};

// Loads `matrixFile` and writes its table in-process, by `plan`, in a
// scratch directory.
Tabulated tabulate(const std::string& matrixFile, const WorkPlan& plan = WorkPlan{});
