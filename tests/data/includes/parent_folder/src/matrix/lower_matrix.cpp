#include "matrix/lower_matrix.h"

#include "../report/picture.h"
#include "work/work_plan.h"
