#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <iostream>

#include "lower_matrix.h"

extern char** environ;

// The viewer here is less, found on PATH, reading the table by its relative
// name in this process's working directory on the inherited terminal.
void LowerMatrix::showTable() {
  // Whatever the console holds must come before anything the viewer writes.
  std::cout.flush();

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

  char viewer[] = "less";
  char table[] = "output.txt";
  char* argv[] = {viewer, table, nullptr};
  pid_t pid;
  const int started = posix_spawnp(&pid, viewer, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);

  if (started == 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    std::cout << "process notepad not created\n";
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
}
