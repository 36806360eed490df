#include "run.h"

#include <iostream>

#include "lower_matrix.h"

int runTritable() {
  LowerMatrix ob;
  ob.writeTable();
  ob.showTable();
  std::cout << "results are output.txt\n";
  return 0;
}
