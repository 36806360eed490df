#include "support/fatal_stop_throw.h"

#include "matrix/fatal_stop.h"
#include "platform/hold_console.h"

// Stands in for the real fatal stop so that a test sees the message and keeps
// running.
void fatalStop(const char* message) { throw FatalStop{message}; }

void holdConsole() {}
