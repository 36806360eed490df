#include <windows.h>

#include <iostream>
#include <string>

#include "matrix/lower_matrix.h"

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

void LowerMatrix::showTable() {
  std::cout.flush();

  STARTUPINFOW StartupInfo;
  ZeroMemory(&StartupInfo, sizeof StartupInfo);
  StartupInfo.cb = sizeof StartupInfo;
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);

  // The creation call may write to its command line, so it gets a copy.
  wchar_t lpCommandLine[] = L"notepad.exe output.txt";
  const std::wstring notepad = systemNotepad();

  if (!notepad.empty() &&
      CreateProcessW(notepad.c_str(), lpCommandLine, nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS, nullptr, nullptr, &StartupInfo, &pi)) {
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
  } else {
    std::cout << "process notepad not created\n";
  }
}
