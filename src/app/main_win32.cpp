#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "app/run.h"

namespace {

// The options are plain ASCII words; any other character cannot be part of one.
std::string narrow(const wchar_t* arg) {
  std::string text;
  for (; *arg != L'\0'; ++arg) text += *arg < 0x80 ? static_cast<char>(*arg) : '?';
  return text;
}

}  // namespace

// The wide entry point of a Windows console program; its environment is not used.
int wmain(int argc, wchar_t* argv[], wchar_t*[]) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i]));
    return runTritable(readOptions(args), WorkPlan::forThisMachine());
  } catch (const std::bad_alloc& xx) {
    return stopRun(kOutOfMemory);
  }
}
