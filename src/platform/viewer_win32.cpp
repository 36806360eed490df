#include <windows.h>

#include <string>
#include <vector>

#include "platform/viewer.h"

namespace {

// Notepad in the system directory, or "" when that cannot be had. Naming it in
// full keeps a "notepad.exe" beside the user's data, which the program search
// would find first, from running in its place.
std::wstring systemNotepad() {
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(&path[0], static_cast<UINT>(path.size()));
  if (length == 0 || length >= path.size()) return std::wstring();
  path.resize(length);
  return path + L"\\notepad.exe";
}

}  // namespace

bool runViewer(const char* file) {
  STARTUPINFOW StartupInfo;
  ZeroMemory(&StartupInfo, sizeof StartupInfo);
  StartupInfo.cb = sizeof StartupInfo;
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);

  // The creation call may write to its command line, so it gets a copy:
  // "notepad.exe output.txt" and its terminating zero (the name is ASCII).
  const wchar_t program[] = L"notepad.exe ";
  std::vector<wchar_t> lpCommandLine(program,
                                     program + sizeof program / sizeof *program - 1);
  for (const char* c = file; *c != '\0'; ++c) lpCommandLine.push_back(*c);
  lpCommandLine.push_back(L'\0');
  const std::wstring notepad = systemNotepad();

  if (notepad.empty() ||
      !CreateProcessW(notepad.c_str(), lpCommandLine.data(), nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &StartupInfo, &pi))
    return false;
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  return true;
}
