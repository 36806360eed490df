/*
 * Blocks until the shell's "pause" command returns.
 */
#include <cstdlib>
#include <iostream>

#include "platform/hold_console.h"

void holdConsole() {
  // The child process prints its prompt itself, so buffered output must go first.
  std::cout.flush();
  std::system("pause");
}
