#include <cstdio>
#include <iostream>

#include "fatal_stop.h"

// There is no "pause" command here: wait for a line, or for the end of input
// so that a run without a terminal ends at once.
void holdConsole() {
  std::cout << "Press Enter to continue . . . " << std::flush;
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
  if (c == EOF) std::cout << '\n' << std::flush;
}
