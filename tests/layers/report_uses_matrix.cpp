// Compiles with the report's include directories: the report is above the
// matrix, the work crew and the platform.
#include "matrix/lower_matrix.h"
#include "platform/text_mode.h"
#include "report/picture.h"
#include "work/work_crew.h"
