#pragma once

// Keeps the console readable until the user acknowledges it: Windows runs
// "pause"; elsewhere, only where a user at a terminal can see and answer it,
// the program waits for Enter. Linked apart, so that tests can do without.
void holdConsole();
