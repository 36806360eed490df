#include "matrix/fatal_stop.h"

#include <cstdlib>
#include <iostream>

#include "platform/hold_console.h"

void fatalStop(const char* message) {
  std::cout << message << std::flush;
  holdConsole();
  // No destructor runs: process exit closes the files and frees the arrays.
  std::exit(1);
}
