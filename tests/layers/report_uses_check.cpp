// Compiles with the report's include directories only if the report could
// see the check, which is above it.
#include "check/findings.h"
