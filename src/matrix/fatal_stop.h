#pragma once

// Ends a run that cannot go on: the message goes to the console, the console
// is held until the user acknowledges it, and the process ends with status 1.
// The program links the real one; tests and fuzzing link one that returns
// control to them instead.
[[noreturn]] void fatalStop(const char* message);
