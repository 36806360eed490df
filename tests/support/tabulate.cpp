/*
 * Loads a matrix and writes its table in-process, capturing the console output and reading the
 * table file back.
 */
#include "support/tabulate.h"

#include "matrix/lower_matrix.h"
#include "report/write_table.h"
#include "support/capture_console.h"
#include "support/files.h"

Tabulated tabulate(const std::string& matrixFile, const WorkPlan& plan) {
  ScratchDir dir;
  writeText("filematr.dat", matrixFile);
  Tabulated result;
  {
    CaptureConsole console;
    {
      LowerMatrix ob(plan);
      // writeTable, which says nothing of the crew.
      result.crewRows = writeTriangleTable(ob, ob.outFile, plan);
      // Closing flushes the table before it is read below.
      ob.outFile.close();
    }
    result.console = console.text();
  }
  result.table = readText("output.txt");
  return result;
}
