#include <cwchar>

#include "run.h"

// The wide entry point of a Windows console program; nothing it is given is used.
int wmain(int, wchar_t*[], wchar_t*[]) { return runTritable(); }
