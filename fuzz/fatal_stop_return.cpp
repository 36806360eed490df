#include "fatal_stop_return.h"

#include "fatal_stop.h"

void fatalStop(const char* message) { throw FatalStopReturn{message}; }

void holdConsole() {}
