#include "table_text.h"
