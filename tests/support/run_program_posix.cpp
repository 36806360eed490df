#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/session_posix.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// This process's environment as the options change it.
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

// The strings as execve takes them, ended by a null pointer.
std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the child needs, made before the fork: after it, the child of a
// process with threads may only make system calls.
struct Start {
  const char* exe;
  const char* dir;
  const char* in;        // the file for input
  const char* out;       // the file for output
  const char* err;       // the file for errors
  const char* terminal;  // the pseudo-terminal's name, or nullptr
  int inPipe = -1, outPipe = -1, errPipe = -1;
  Stream input, output, error;
  const RunLimits* limits;
  char* const* argv;
  char* const* envp;
};

void setLimit(int resource, const std::optional<std::uint64_t>& bytes) {
  if (!bytes) return;
  const auto value = static_cast<rlim_t>(*bytes);
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

[[noreturn]] void becomeTheRun(const Start& s) {
  // A session of its own, whose controlling terminal is the one opened first.
  setsid();
  const int slave = s.terminal != nullptr ? open(s.terminal, O_RDWR) : -1;
  const int fdIn = s.input == Stream::Terminal ? slave
                   : s.input == Stream::Pipe   ? s.inPipe
                                               : open(s.in, O_RDONLY);
  const int fdOut = s.output == Stream::Terminal ? slave
                    : s.outPipe >= 0             ? s.outPipe
                                     : open(s.out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fdErr = s.error == Stream::Terminal ? slave
                    : s.errPipe >= 0            ? s.errPipe
                                     : open(s.err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fdIn < 0 || fdOut < 0 || fdErr < 0 || chdir(s.dir) != 0) _exit(126);
  dup2(fdIn, 0);
  dup2(fdOut, 1);
  dup2(fdErr, 2);
  closefrom(3);
  if (s.input == Stream::Closed) close(0);
  if (s.output == Stream::Closed) close(1);
  // Whether a write past the limit or into a pipe nobody reads ends the
  // process, or fails as on a full disk, is the program's own choice.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  setLimit(RLIMIT_AS, s.limits->addressSpace);
  setLimit(RLIMIT_FSIZE, s.limits->fileSize);
  execve(s.exe, s.argv, s.envp);
  _exit(127);
}

// A terminal's line ends, CR LF, back to "\n"; a lone CR stays.
std::string withoutTerminalReturns(const std::string& shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n'))
      text += shown[i];
  return text;
}

}  // namespace

Session::Session(const fs::path& exe, const RunOptions& options)
    : output_(options.standardOutput), error_(options.standardError) {
  const Stream input = options.standardInput, output = options.standardOutput,
               error = options.standardError;
  const fs::path in = capture_.path() / "stdin", out = capture_.path() / "stdout",
                 err = capture_.path() / "stderr";
  writeText(in, options.input);
  std::string terminalName;
  if (input == Stream::Terminal || output == Stream::Terminal ||
      error == Stream::Terminal) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) return;
    terminalName = ptsname(terminal_);
  }
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  if (input == Stream::Pipe && pipe(inPipe) != 0) return;
  const bool outputPipe = output == Stream::Pipe || output == Stream::UnreadPipe;
  if (outputPipe && pipe(outPipe) != 0) return;
  if (error == Stream::Pipe && pipe(errPipe) != 0) return;

  const std::vector<std::string> env = environmentWith(options);
  std::vector<std::string> args{exe.string()};
  args.insert(args.end(), options.args.begin(), options.args.end());
  const std::vector<char*> envp = pointersTo(env), argv = pointersTo(args);
  const Start start{
      exe.c_str(),     options.dir.c_str(),
      in.c_str(),      out.c_str(),
      err.c_str(),     terminalName.empty() ? nullptr : terminalName.c_str(),
      inPipe[0],       outPipe[1],
      errPipe[1],      input,
      output,          error,
      &options.limits, argv.data(),
      envp.data()};
  pid_ = fork();
  if (pid_ == 0) becomeTheRun(start);
  if (input == Stream::Pipe) {
    close(inPipe[0]);
    // The tests' inputs are far smaller than a pipe holds.
    if (!options.input.empty() &&
        write(inPipe[1], options.input.data(), options.input.size()) < 0) {
    }
    close(inPipe[1]);
  }
  if (outputPipe) close(outPipe[1]);
  if (output == Stream::Pipe) pipe_ = outPipe[0];
  if (output == Stream::UnreadPipe) close(outPipe[0]);
  if (error == Stream::Pipe) {
    close(errPipe[1]);
    errorPipe_ = errPipe[0];
  }
}

Session::~Session() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    reaped(0);
  }
  if (terminal_ >= 0) close(terminal_);
  if (pipe_ >= 0) close(pipe_);
  if (errorPipe_ >= 0) close(errorPipe_);
}

// Whether the run has been waited for now, with what it used.
bool Session::reaped(int flags) {
  if (wait4(pid_, &status_, flags, &usage_) == pid_) ended_ = true;
  return ended_;
}

// What the run's output is read from: its terminal, where standard output
// or standard error is one, or its output pipe.
int Session::shownFd() const {
  return output_ == Stream::Terminal || error_ == Stream::Terminal ? terminal_ : pipe_;
}

// Takes what the terminal or pipe has to give, waiting up to `wait` for it.
void Session::readOutput(std::chrono::milliseconds wait) {
  const int fd = shownFd();
  if (fd < 0) {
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
    if (reaped(WNOHANG)) break;
    if (Clock::now() > deadline) return false;
    readOutput(std::chrono::milliseconds(5));
  }
  return true;
}

bool Session::waitFor(const std::string& text) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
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
  if (!endsWithin(std::chrono::minutes(1))) {
    kill(pid_, SIGKILL);
    reaped(0);
  }
  // The rest of what the run wrote: the terminal reports an error and a pipe
  // its end once nobody holds the other side.
  const int fd = shownFd();
  if (fd >= 0) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
      shown_.append(buffer, static_cast<std::size_t>(got));
  }
  RunResult result;
  if (ended_ && WIFEXITED(status_)) result.status = WEXITSTATUS(status_);
  // Kibibytes on Linux.
  result.peakMemoryBytes = static_cast<std::uint64_t>(usage_.ru_maxrss) * 1024;
  const std::string console =
      output_ == Stream::File ? readText(capture_.path() / "stdout") : shown_;
  result.console =
      output_ == Stream::Terminal ? withoutTerminalReturns(console) : console;
  if (error_ == Stream::Pipe) {
    // What the run wrote is there; a viewer it started may hold the pipe yet.
    fcntl(errorPipe_, F_SETFL, fcntl(errorPipe_, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    ssize_t got;
    while ((got = read(errorPipe_, buffer, sizeof buffer)) > 0)
      result.errors.append(buffer, static_cast<std::size_t>(got));
  } else if (error_ == Stream::Terminal) {
    if (output_ != Stream::Terminal) result.errors = withoutTerminalReturns(shown_);
  } else {
    result.errors = readText(capture_.path() / "stderr");
  }
  return result;
}

RunResult runProgram(const fs::path& exe, const RunOptions& options) {
  return Session(exe, options).finish();
}
