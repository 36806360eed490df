#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"

// This process's environment as the options change it, for execve.
std::vector<std::string> environmentWith(const RunOptions& options);

// What a standard stream of the run is joined to. An unread pipe's reader has
// gone before the run starts; a closed stream is no descriptor at all.
enum class Stream { File, Pipe, Terminal, UnreadPipe, Closed };

// The program started with its standard input and output each a file, a pipe
// or a pseudo-terminal, as users start it from a shell, a script or a
// terminal; standard error goes to a file. A file or pipe for input holds
// the options' input and then ends. The run is killed if it is still going
// when the object goes.
class Session {
 public:
  Session(const fs::path& exe, const RunOptions& options, Stream input, Stream output);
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
  // to standard output, with a terminal's line ends back to "\n".
  RunResult finish();

 private:
  void readOutput(std::chrono::milliseconds wait);

  TempDir capture_;
  pid_t pid_ = -1;
  int terminal_ = -1;  // the terminal's controlling side
  int pipe_ = -1;      // the reading end of an output pipe
  Stream output_;
  std::string shown_;  // what the terminal or pipe has given so far
  bool ended_ = false;
  int status_ = 0;
};
