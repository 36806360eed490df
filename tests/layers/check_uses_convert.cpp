// Compiles with the check's include directories only if the check could see
// the converter, which is above it.
#include "convert/convert.h"
