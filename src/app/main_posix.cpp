#include "run.h"

int main() { return runTritable(); }
