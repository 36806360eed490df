#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;                    // exit status; -1 when it did not exit normally
  std::string console;                // everything written to standard output
  std::string errors;                 // everything written to standard error
  std::uint64_t peakMemoryBytes = 0;  // largest resident set; 0 when not known
};

struct RunOptions {
  std::filesystem::path dir;        // working directory of the run
  std::optional<std::string> path;  // PATH for the run, when not inherited
  std::string input;                // all of standard input; then it ends
  std::vector<std::string> args;    // the arguments after the program's name
  std::vector<std::string> env;     // NAME=value, beside what the run inherits
};

// Runs the program and waits for it, killing it when it takes longer than a
// minute.
RunResult runProgram(const std::filesystem::path& exe, const RunOptions& options);

// Limits on what a run may use, as a small machine or a full disk would set.
struct RunLimits {
  std::optional<std::uint64_t> addressSpace;  // bytes the run may map
  std::optional<std::uint64_t> fileSize;      // bytes any file it writes may reach
};

// The same under limits (POSIX only).
RunResult runProgram(const std::filesystem::path& exe, const RunOptions& options,
                     const RunLimits& limits);
