#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"
#include "support/session_posix.h"

extern char** environ;

std::vector<std::string> environmentWith(const RunOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (options.path && std::strncmp(*e, "PATH=", 5) == 0) continue;
    env.emplace_back(*e);
  }
  if (options.path) env.push_back("PATH=" + *options.path);
  env.insert(env.end(), options.env.begin(), options.env.end());
  return env;
}

RunResult runProgram(const fs::path& exe, const RunOptions& options) {
  return runProgram(exe, options, RunLimits{});
}

RunResult runProgram(const fs::path& exe, const RunOptions& options,
                     const RunLimits& limits) {
  TempDir capture;
  const fs::path in = capture.path() / "stdin", out = capture.path() / "stdout",
                 err = capture.path() / "stderr";
  writeText(in, options.input);

  std::vector<std::string> env = environmentWith(options);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(options.dir.c_str()) != 0) _exit(126);
    const int fdIn = open(in.c_str(), O_RDONLY);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    if (limits.addressSpace) {
      const auto bytes = static_cast<rlim_t>(*limits.addressSpace);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    // Whether a write past the limit or into a pipe nobody reads ends the
    // process, or fails as on a full disk, is the program's own choice.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (limits.fileSize) {
      const auto bytes = static_cast<rlim_t>(*limits.fileSize);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& arg : options.args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }

  RunResult result;
  int status = 0;
  rusage usage = {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  // Kibibytes on Linux.
  result.peakMemoryBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  result.console = readText(out);
  result.errors = readText(err);
  return result;
}
