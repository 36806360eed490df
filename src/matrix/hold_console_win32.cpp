/*
 * Flushes the pending output, then blocks in the system's pause command.
 */
#include <cstdlib>
#include <iostream>

#include "matrix/fatal_stop.h"

void holdConsole() {
  std::cout.flush();
  std::system("pause");
}
