// Compiles with the check's include directories: the check is above the
// report, the matrix, the work crew and the platform.
#include "check/findings.h"
#include "matrix/pair_reader.h"
#include "platform/text_mode.h"
#include "report/picture.h"
#include "work/work_plan.h"
