#include "run.h"

#include <iostream>

#include "fatal_stop.h"
#include "lower_matrix.h"

int runTritable() {
  LowerMatrix ob;
  ob.writeTable();
  // A failed write sets badbit, a failed close (the last buffer not flushed)
  // failbit: either way the table on disk is incomplete, so it is not shown
  // and the run does not report success.
  if (ob.outFile.fail()) {
    std::cout << "output.txt: write error\n" << std::flush;
    holdConsole();
    return 1;
  }
  ob.showTable();
  std::cout << "results are output.txt\n";
  return 0;
}
