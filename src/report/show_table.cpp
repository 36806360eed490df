#include <iostream>

#include "matrix/lower_matrix.h"
#include "platform/viewer.h"
#include "texts/texts.h"

void LowerMatrix::showTable() {
  // Whatever the console holds comes before anything the viewer shows.
  std::cout.flush();
  if (!runViewer(kTableFileName)) std::cout << kViewerNotStarted;
}
