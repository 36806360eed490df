// Must not compile with the matrix's include directories: the matrix is
// below the report.
#include "report/picture.h"
