#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "app/run.h"
#include "texts/texts.h"

namespace {

// A descriptor of 0, 1 or 2 that the program was started without would be
// the next one opened: "output.txt" would take in the console's lines.
void keepStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  }
}

// A write to a pipe nobody reads, or past the file size limit, then fails as
// a full disk does, with the run's own message, instead of ending the
// process without one.
void writeErrorsNotSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char* argv[]) {
  keepStandardDescriptors();
  writeErrorsNotSignals();
  try {
    return runTritable(readOptions(std::vector<std::string>(argv + 1, argv + argc)),
                       WorkPlan::forThisMachine(), ProgressPlan::forPeople());
  } catch (const std::bad_alloc& xx) {
    return stopRun(kMemAllocError);
  }
}
