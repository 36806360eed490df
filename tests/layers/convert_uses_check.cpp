// Compiles with the converter's include directories: the converter is above
// the check, the matrix, the work crew and the platform.
#include "check/findings.h"
#include "matrix/matrix_sink.h"
#include "platform/replacing_file.h"
#include "work/work_crew.h"
