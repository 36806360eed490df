#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "app/run.h"
#include "texts/texts.h"

namespace {

// The options are plain ASCII words; the files for --check keep their
// names in UTF-8, which opens them by their wide names.
std::string utf8(const wchar_t* arg) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, arg, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, arg, -1, &text[0], size, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(size) - 1);
  return text;
}

}  // namespace

// The wide entry point of a Windows console program; its environment is not used.
int wmain(int argc, wchar_t* argv[], wchar_t*[]) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(utf8(argv[i]));
    return runTritable(readOptions(args), WorkPlan::forThisMachine(),
                       ProgressPlan::forPeople());
  } catch (const std::bad_alloc& xx) {
    return stopRun(kMemAllocError);
  }
}
