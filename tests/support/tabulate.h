#pragma once

#include <cstdint>
#include <string>

#include "work/work_plan.h"

// What writing the table of a matrix file gives: the table and the console,
// and the rows of it that a crew formatted.
struct Tabulated {
  std::string table, console;
  std::uint32_t crewRows = 0;
};

// Loads `matrixFile` and writes its table in-process, by `plan`, in a
// scratch directory, as writeTable does.
Tabulated tabulate(const std::string& matrixFile, const WorkPlan& plan = WorkPlan{});
