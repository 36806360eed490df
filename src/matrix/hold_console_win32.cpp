#include <cstdlib>
#include <iostream>

#include "fatal_stop.h"

void holdConsole() {
  std::cout.flush();
  std::system("pause");
}
