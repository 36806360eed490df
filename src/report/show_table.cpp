#include <iostream>

#include "matrix/lower_matrix.h"
#include "platform/viewer.h"

void LowerMatrix::showTable() {
  // Whatever the console holds comes before anything the viewer shows.
  std::cout.flush();
  if (!runViewer("output.txt")) std::cout << "process notepad not created\n";
}
