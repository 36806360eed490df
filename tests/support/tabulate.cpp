#include "support/tabulate.h"

#include "matrix/lower_matrix.h"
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
      ob.writeTable();
    }
    result.console = console.text();
  }
  result.table = readText("output.txt");
  return result;
}
