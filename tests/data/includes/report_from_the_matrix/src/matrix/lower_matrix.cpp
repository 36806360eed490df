#include "matrix/lower_matrix.h"
#include "platform/text_mode.h"
#include "report/picture.h"
