#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <cerrno>

#include "platform/output_file.h"

namespace {

// What the descriptor is and whether it may be written as asked; it is held
// from here on.
bool claim(int fd, const OutputOpen& how) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  const bool regular = S_ISREG(info.st_mode);
  if (how.regularOnly && !regular) return false;
  // Only a regular file keeps what two runs would write into it: a device
  // (output.txt a link to /dev/null, say) is every run's at once. Only
  // another holder refuses it: a file system without locks still takes it.
  if (regular && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  if (how.empty && regular && ftruncate(fd, 0) != 0) return false;
  // Writes wait as usual from now on.
  return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

}  // namespace

bool openOutput(std::ofstream& file, const char* name, std::ios_base::openmode mode,
                const OutputOpen& how) {
  // Without O_NONBLOCK a FIFO with no reader would hold the open forever.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (how.regularOnly ? O_NONBLOCK : 0);
  const int fd = open(name, flags, 0666);
  if (fd < 0) return false;
  if (!claim(fd, how)) {
    close(fd);
    return false;
  }
  // The stream takes the descriptor, and the lock with it, until it closes.
  __gnu_cxx::stdio_filebuf<char> opened(fd, std::ios_base::out | mode);
  if (!opened.is_open()) {
    close(fd);
    return false;
  }
  file.rdbuf()->swap(opened);
  file.clear();
  return true;
}
