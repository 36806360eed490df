#pragma once

#include <fstream>
#include <ios>

// How the run opens the files it writes, "output.txt" and "output.png".
struct OutputOpen {
  bool empty = false;        // empty a regular file once it is held
  bool regularOnly = false;  // refuse anything but a regular file, never waiting
};

// Opens `name` for writing through `file`, in `mode` (beside out): created
// when missing, never emptied by the open itself, and, a regular file, held
// for this run until `file` is closed, so that another run opening it the
// same way is refused rather than writing into it (POSIX: an advisory lock,
// taken without waiting; Windows: shared for reading only). False, with `file` not open,
// when it cannot be opened, is held by another run, or is refused by `how`.
bool openOutput(std::ofstream& file, const char* name, std::ios_base::openmode mode,
                const OutputOpen& how);
