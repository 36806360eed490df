#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>

#include "support/files.h"
#include "support/run_program.h"

// The program started with its standard streams and limits as the options
// give them; every run on POSIX is one. The run is killed if it is still
// going when the object goes.
class Session {
 public:
  Session(const fs::path& exe, const RunOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits until the run's output holds `text`; false if it ends or ten
  // seconds pass first.
  bool waitFor(const std::string& text);
  // Whether the run has ended within `limit`.
  bool endsWithin(std::chrono::milliseconds limit);
  // Keys typed at the terminal (standard input must be one).
  void type(const std::string& keys);
  // Waits for the end, a minute at most. The console is what the run wrote
  // to standard output, a terminal's line ends back to "\n"; so are the
  // errors on a terminal.
  RunResult finish();

 private:
  void readOutput(std::chrono::milliseconds wait);
  int shownFd() const;
  bool reaped(int flags);

  TempDir capture_;
  pid_t pid_ = -1;
  int terminal_ = -1;   // the terminal's controlling side
  int pipe_ = -1;       // the reading end of an output pipe
  int errorPipe_ = -1;  // the reading end of an error pipe
  Stream output_, error_;
  std::string shown_;  // what the terminal or pipe has given so far
  bool ended_ = false;
  int status_ = 0;
  rusage usage_ = {};
};
