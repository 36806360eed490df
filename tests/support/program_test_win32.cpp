#include "support/program_test.h"

// The viewer is Notepad from the system directory, whatever PATH holds; a
// shell script cannot stand in for it, so viewer(), viewerFile() and
// viewerRan() are not defined here and a test that uses them does not link.
ProgramTest::ProgramTest() = default;
