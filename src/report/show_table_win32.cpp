#include <windows.h>

#include <iostream>

#include "lower_matrix.h"

void LowerMatrix::showTable() {
  std::cout.flush();

  STARTUPINFOW StartupInfo;
  ZeroMemory(&StartupInfo, sizeof StartupInfo);
  StartupInfo.cb = sizeof StartupInfo;
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);

  // The creation call may write to its command line, so it gets a copy.
  wchar_t lpCommandLine[] = L"notepad.exe output.txt";

  if (CreateProcessW(nullptr, lpCommandLine, nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS, nullptr, nullptr, &StartupInfo, &pi)) {
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
  } else {
    std::cout << "process notepad not created\n";
  }
}
