#include "support/matrix_text.h"
