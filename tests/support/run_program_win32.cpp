/*
 * Runs a program with its standard streams tied to files in a temporary directory, then gathers
 * its exit code and output. The input file is written first, inheritable handles are opened on all
 * three files, and the process is created suspended so that it joins a job before it runs. After a
 * bounded wait the handles close, and only then are the output files read back. Requests for other
 * streams or for limits are turned down before any of this.
 */
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"

namespace {

// Closes a handle when it goes out of scope.
class Handle {
 public:
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null; folding the two
  // together lets one test against null serve for both.
  explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() {
    if (h_ != nullptr) CloseHandle(h_);
  }
  // A copy would close the same handle twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

HANDLE openInherited(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Windows ignores case in variable names, so "Path=C:\\bin" matches, while "PATHEXT=.EXE" fails
// where "=" is wanted. An entry shorter than the name fails at its own terminator, so nothing past
// it is read.
bool isPathEntry(const wchar_t* entry) {
  const wchar_t name[] = L"PATH=";
  for (int i = 0; name[i] != L'\0'; ++i)
    if (std::towupper(entry[i]) != name[i]) return false;
  return true;
}

// This process's environment as the options change it, as a block for
// CreateProcessW; empty when they change nothing.
std::vector<wchar_t> environmentWith(const RunOptions& options) {
  std::vector<wchar_t> block;
  // The caller turns an empty block into a null pointer, which makes the new process inherit this
  // one's environment.
  if (!options.path && options.env.empty()) return block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* e = strings; *e != L'\0'; e += std::wcslen(e) + 1) {
    if (options.path && isPathEntry(e)) continue;
    block.insert(block.end(), e, e + std::wcslen(e) + 1);
  }
  FreeEnvironmentStringsW(strings);
  std::vector<std::wstring> added;
  if (options.path) added.push_back(L"PATH=" + fs::path(*options.path).wstring());
  for (const std::string& entry : options.env) added.push_back(fs::path(entry).wstring());
  for (const std::wstring& entry : added)
    block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
  // An empty string ends the block: entries "A=1" and "PATH=x" give "A=1\0PATH=x\0\0".
  block.push_back(L'\0');
  return block;
}

}  // namespace

RunResult runProgram(const fs::path& exe, const RunOptions& options) {
  if (options.standardInput != Stream::File || options.standardOutput != Stream::File ||
      options.standardError != Stream::File || options.limits.addressSpace ||
      options.limits.fileSize) {
    RunResult refused;
    refused.errors = "streams other than files, and limits, are for POSIX runs only\n";
    return refused;
  }
  TempDir capture;
  const fs::path in = capture.path() / "stdin", out = capture.path() / "stdout",
                 err = capture.path() / "stderr";
  writeText(in, options.input);

  RunResult result;
  {
    // These handles live only to the end of this block, so this process has let go of the files
    // before they are read and before the temporary directory goes. The job's handle closes there
    // too, which also ends processes left running in it.
    const Handle input(openInherited(in, GENERIC_READ, OPEN_EXISTING));
    const Handle output(openInherited(out, GENERIC_WRITE, CREATE_ALWAYS));
    const Handle errors(openInherited(err, GENERIC_WRITE, CREATE_ALWAYS));
    if (input.get() == nullptr || output.get() == nullptr || errors.get() == nullptr)
      return result;

    STARTUPINFOW StartupInfo;
    ZeroMemory(&StartupInfo, sizeof StartupInfo);
    StartupInfo.cb = sizeof StartupInfo;
    StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    StartupInfo.hStdInput = input.get();
    StartupInfo.hStdOutput = output.get();
    StartupInfo.hStdError = errors.get();
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof pi);

    // The arguments the tests pass hold no quotes or backslashes before one;
    // they are UTF-8, as the program takes its arguments.
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    for (const std::string& arg : options.args)
      commandLine += L" \"" + fs::u8path(arg).wstring() + L"\"";
    std::vector<wchar_t> environment = environmentWith(options);

    // The program and whatever it starts (the command interpreter, a viewer)
    // live in one job, so that a run that overstays is ended as a whole.
    const Handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
    ZeroMemory(&limits, sizeof limits);
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);

    // Suspended, the program cannot start a child before it is in the job; children it starts
    // later join the job by default. The Unicode flag matches the wide characters of the block.
    const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, flags,
                        environment.empty() ? nullptr : environment.data(),
                        options.dir.c_str(), &StartupInfo, &pi))
      return result;
    const Handle process(pi.hProcess), thread(pi.hThread);
    AssignProcessToJobObject(job.get(), process.get());
    ResumeThread(thread.get());

    // A run gets 60 seconds. Exit codes are unsigned, so a crash code such as 0xC0000005 arrives
    // as the negative int -1073741819. After a timeout the status keeps its initial value, and the
    // second wait holds until the process is really gone.
    if (WaitForSingleObject(process.get(), 60 * 1000) == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (GetExitCodeProcess(process.get(), &code))
        result.status = static_cast<int>(code);
    } else {
      TerminateJobObject(job.get(), 1);
      WaitForSingleObject(process.get(), INFINITE);
    }
  }
  result.console = readText(out);
  result.errors = readText(err);
  return result;
}
