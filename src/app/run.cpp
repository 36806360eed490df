#include "app/run.h"

#include <iostream>
#include <new>

#include "matrix/lower_matrix.h"
#include "platform/hold_console.h"

namespace {

const char kUsage[] =
    "Usage: tritable [--picture]\n"
    "Reads the matrix file filematr.dat in the working directory, writes its\n"
    "lower triangle and diagonal as a table to output.txt, reports every stored\n"
    "value that is exactly zero, shows the table and waits until the viewer is\n"
    "closed. It takes no other arguments.\n"
    "\n"
    "  --picture       also write output.png, a picture of the stored entries\n"
    "                  with every stored zero in red, before the table is shown\n"
    "  --help, -h, /?  print this text and end\n"
    "  --version       print the version and end\n"
    "\n"
    "The manual: man tritable, or README.md beside the program.\n";

}  // namespace

const char kOutOfMemory[] = "mem_alloc_err\n";

int stopRun(const char* message) {
  std::cout << message << std::flush;
  holdConsole();
  return 1;
}

int writeResults(LowerMatrix& ob, const Options& options) {
  try {
    ob.writeTable();
    // A failed write sets badbit, a failed close (the last buffer not flushed)
    // failbit: either way the table on disk is incomplete, so it is not shown
    // and the run does not report success.
    if (ob.outFile.fail()) return stopRun("output.txt: write error\n");
    if (options.picture) {
      ob.writePicture();
      if (ob.pictureFile.fail()) return stopRun("output.png: write error\n");
      std::cout << "picture is output.png\n";
    }
  } catch (const std::bad_alloc& xx) {
    // Memory ran out for the table's text or the picture.
    return stopRun(kOutOfMemory);
  }
  return 0;
}

namespace {

// A console that could not take every line has lost what the run had to say
// (its zero reports above all): the run cannot claim success, though nothing
// can tell why.
int toldOrFailed(int status) {
  std::cout.flush();
  return std::cout.fail() ? 1 : status;
}

}  // namespace

int runTritable(const Options& options, const WorkPlan& plan) {
  if (options.help) {
    std::cout << kUsage;
    return toldOrFailed(0);
  }
  if (options.version) {
    std::cout << "tritable " TRITABLE_VERSION "\n";
    return toldOrFailed(0);
  }

  LowerMatrix ob(plan);
  if (const int status = writeResults(ob, options)) return status;
  ob.showTable();
  std::cout << "results are output.txt\n";
  return toldOrFailed(0);
}
