/*
 * Turns a fatal stop into an exception and makes holding the console do nothing.
 */
#include "fatal_stop_return.h"

#include "matrix/fatal_stop.h"

void fatalStop(const char* message) { throw FatalStopReturn{message}; }

void holdConsole() {}
