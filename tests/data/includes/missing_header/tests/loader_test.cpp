#include "matrix/lower_matrx.h"
