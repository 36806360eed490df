#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;      // exit status; -1 when it did not exit normally
  std::string console;  // everything written to standard output
  // Everything written to standard error; when it shares a terminal with
  // standard output, nothing: the console then holds what both wrote.
  std::string errors;
  std::uint64_t peakMemoryBytes = 0;  // largest resident set; 0 when not known
};

// What a standard stream of the run is joined to, as users start the program
// from a shell, a script or a terminal. An unread pipe's reader has gone
// before the run starts; a closed stream is no descriptor at all.
enum class Stream { File, Pipe, Terminal, UnreadPipe, Closed };

// Limits on what a run may use, as a small machine or a full disk would set.
struct RunLimits {
  std::optional<std::uint64_t> addressSpace;  // bytes the run may map
  std::optional<std::uint64_t> fileSize;      // bytes any file it writes may reach
};

struct RunOptions {
  std::filesystem::path dir;        // working directory of the run
  std::optional<std::string> path;  // PATH for the run, when not inherited
  std::string input;                // all of standard input; then it ends
  std::vector<std::string> args;    // the arguments after the program's name
  std::vector<std::string> env;     // NAME=value, beside what the run inherits
  // POSIX only; elsewhere a run asked for other streams or for limits fails.
  // A file or pipe for input holds `input`. Standard error is a file, a pipe
  // or a terminal: the one standard output is on when that is a terminal,
  // and otherwise standard output must be a file.
  Stream standardInput = Stream::File;
  Stream standardOutput = Stream::File;
  Stream standardError = Stream::File;
  RunLimits limits;
};

// Runs the program and waits for it, killing it when it takes longer than a
// minute. On POSIX this is a Session (support/session_posix.h) run to its end.
RunResult runProgram(const std::filesystem::path& exe, const RunOptions& options);
