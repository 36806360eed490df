#include "matrix/lower_matrix.h"
