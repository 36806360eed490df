/*
 * Runs a program in a child process whose input and output may be a file, a pipe, a terminal or
 * closed, while its errors go to a file. The constructor prepares the descriptors, forks and
 * executes; the parent keeps only the ends it needs. Output from a terminal or pipe gathers in
 * shown_, which the waiting methods fill as they poll, so that the program does not stall on a
 * full buffer. Once the child has been reaped, ended_ guards against waiting for it or signalling
 * it again.
 */
#include "support/session_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

Session::Session(const fs::path& exe, const RunOptions& options, Stream input,
                 Stream output)
    : output_(output) {
  const fs::path in = capture_.path() / "stdin", out = capture_.path() / "stdout",
                 err = capture_.path() / "stderr";
  writeText(in, options.input);
  std::string terminalName;
  if (input == Stream::Terminal || output == Stream::Terminal) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process
    // itself.
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) return;
    terminalName = ptsname(terminal_);
  }
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  if (input == Stream::Pipe && pipe(inPipe) != 0) return;
  const bool outputPipe = output == Stream::Pipe || output == Stream::UnreadPipe;
  if (outputPipe && pipe(outPipe) != 0) return;

  // Built before the fork, so that the child need not allocate memory. The pointer arrays refer to
  // these strings and to the options, which must stay alive and unchanged until execve.
  const std::vector<std::string> env = environmentWith(options);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const std::string& arg : options.args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    // A session of its own, whose controlling terminal is the one opened first.
    setsid();
    int slave = -1;
    if (!terminalName.empty()) slave = open(terminalName.c_str(), O_RDWR);
    // A closed stream takes the file branch as well: it is first put in place like the others and
    // closed just before the program starts.
    int fdIn = input == Stream::Terminal ? slave
               : input == Stream::Pipe   ? inPipe[0]
                                         : open(in.c_str(), O_RDONLY);
    int fdOut = output == Stream::Terminal ? slave
                : outputPipe               ? outPipe[1]
                             : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0 || chdir(options.dir.c_str()) != 0) _exit(126);
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    // Drops the originals of the duplicated descriptors and the child's copies of the parent's
    // ends. If the child kept the writing end of its own input pipe, it would never see the end of
    // its input.
    closefrom(3);
    if (input == Stream::Closed) close(0);
    if (output == Stream::Closed) close(1);
    // What the program does about failed writes is its own to choose.
    signal(SIGPIPE, SIG_DFL);
    // Ignored signals stay ignored across execve, so a setting inherited from the test process
    // would otherwise reach the program.
    signal(SIGXFSZ, SIG_DFL);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (input == Stream::Pipe) {
    close(inPipe[0]);
    // The tests' inputs are far smaller than a pipe holds.
    if (!options.input.empty() &&
        write(inPipe[1], options.input.data(), options.input.size()) < 0) {
    }
    // Closing the last writing end is what gives the program its end of input.
    close(inPipe[1]);
  }
  if (outputPipe) close(outPipe[1]);
  if (output == Stream::Pipe) pipe_ = outPipe[0];
  // With no reader left, the program's writes to this pipe fail.
  if (output == Stream::UnreadPipe) close(outPipe[0]);
}

Session::~Session() {
  // A child already reaped must not be signalled, since its process number may belong to another
  // process by now.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (terminal_ >= 0) close(terminal_);
  if (pipe_ >= 0) close(pipe_);
}

// Takes what the terminal or pipe has to give, waiting up to `wait` for it.
void Session::readOutput(std::chrono::milliseconds wait) {
  const int fd = terminal_ >= 0 && output_ == Stream::Terminal ? terminal_ : pipe_;
  if (fd < 0) {
    // With nothing to read, sleeping keeps the callers' polling loops from spinning.
    std::this_thread::sleep_for(wait);
    return;
  }
  pollfd ready = {fd, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) shown_.append(buffer, static_cast<std::size_t>(got));
}

bool Session::endsWithin(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!ended_) {
    if (pid_ <= 0) return true;
    // The child is checked before the deadline, so a limit of zero still notices a run that has
    // already ended.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      ended_ = true;
      break;
    }
    if (Clock::now() > deadline) return false;
    readOutput(std::chrono::milliseconds(5));
  }
  return true;
}

bool Session::waitFor(const std::string& text) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The search covers everything gathered since the start, so text that appeared before the call
  // counts at once. Output sent to a file never enters shown_.
  while (shown_.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    if (endsWithin(std::chrono::milliseconds(0))) {
      // What it wrote just before it ended may still be on its way.
      readOutput(std::chrono::milliseconds(50));
      return shown_.find(text) != std::string::npos;
    }
    readOutput(std::chrono::milliseconds(20));
  }
  return true;
}

void Session::type(const std::string& keys) {
  if (terminal_ >= 0 && write(terminal_, keys.data(), keys.size()) < 0) {
  }
}

RunResult Session::finish() {
  RunResult result;
  if (!endsWithin(std::chrono::minutes(1))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    ended_ = true;
  }
  // The rest of what the run wrote: the terminal reports an error and a pipe
  // its end once nobody holds the other side.
  const int fd = output_ == Stream::Terminal ? terminal_ : pipe_;
  if (fd >= 0) {
    // A process the program started may still hold the other side open; without O_NONBLOCK the
    // last read would then wait for it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
      shown_.append(buffer, static_cast<std::size_t>(got));
  }
  if (WIFEXITED(status_)) result.status = WEXITSTATUS(status_);
  std::string console =
      output_ == Stream::File ? readText(capture_.path() / "stdout") : shown_;
  std::string plain;
  // Drops a carriage return only when a line feed follows: "a\r\n" becomes "a\n", "\r\r\n" becomes
  // "\r\n", and a lone "\r" stays for whoever examines the overwriting.
  for (std::size_t i = 0; i < console.size(); ++i)
    if (!(console[i] == '\r' && i + 1 < console.size() && console[i + 1] == '\n'))
      plain += console[i];
  result.console = plain;
  result.errors = readText(capture_.path() / "stderr");
  return result;
}
