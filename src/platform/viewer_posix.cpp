#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/viewer.h"

extern char** environ;

// The viewer here is less, found on PATH, reading the file by its relative
// name in this process's working directory on the inherited terminal. As
// pagers go, it is started only on a terminal: written to a file or a pipe it
// would show nobody anything, so the file then counts as not shown.
bool runViewer(const char* file) {
  if (!isatty(STDOUT_FILENO)) return false;

  // Like system(): keyboard interrupts meant for the viewer must not end the run.
  struct sigaction ignore = {}, oldInt = {}, oldQuit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  // -S cuts long rows at the screen's edge, so the columns stay aligned.
  char viewer[] = "less";
  char chop[] = "-S";
  std::string name = file;
  char* argv[] = {viewer, chop, name.data(), nullptr};
  pid_t pid;
  const int started = posix_spawnp(&pid, viewer, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);

  if (started == 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return started == 0;
}
