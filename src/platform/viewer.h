#pragma once

// Shows `file`, a name relative to the working directory, in the system's text
// viewer, started in this process's working directory, and waits until the
// viewer ends. False when no viewer could be started. On Windows the viewer
// is Notepad from the system directory; elsewhere it is less -S, and only on
// a terminal, where somebody can see it.
bool runViewer(const char* file);
