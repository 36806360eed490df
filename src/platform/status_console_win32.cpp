#include <windows.h>

#include <optional>
#include <vector>

#include "platform/status_console.h"

namespace {

// Room for any title a console window has (64 KiB of UTF-16).
constexpr DWORD kTitleLength = 32 * 1024;

class ConsoleWindow final : public StatusConsole {
 public:
  explicit ConsoleWindow(HANDLE handle) : handle_(handle) {}

  unsigned width() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!isConsole() || !GetConsoleScreenBufferInfo(handle_, &info) || info.dwSize.X <= 0)
      return 80;
    return static_cast<unsigned>(info.dwSize.X);
  }

  bool write(std::string_view text) override {
    DWORD written = 0;
    return isConsole() &&
           WriteConsoleA(handle_, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) &&
           written == text.size();
  }

  // The window's own title is read once, before the first change: a title
  // that cannot be read is not changed, so that it can always be given back.
  void showTitle(const std::string& text) override {
    if (!isConsole()) return;
    if (!saved_) {
      std::vector<wchar_t> title(kTitleLength + 1);
      SetLastError(ERROR_SUCCESS);
      const DWORD length = GetConsoleTitleW(title.data(), kTitleLength + 1);
      if (length == 0 && GetLastError() != ERROR_SUCCESS) return;
      saved_.emplace(title.data(), length);
    }
    // The progress line is plain ASCII.
    SetConsoleTitleW(std::wstring(text.begin(), text.end()).c_str());
  }

  void restoreTitle() override {
    if (saved_) SetConsoleTitleW(saved_->c_str());
  }

 private:
  // Only a console answers for its mode, the NUL device does not. Asked at
  // the first use, not at the start: a console's first answer waits until it
  // is ready, which under Wine is about a fifth of a second after the start.
  bool isConsole() {
    if (!console_) {
      DWORD mode = 0;
      console_ = GetConsoleMode(handle_, &mode) != 0;
    }
    return *console_;
  }

  HANDLE handle_;
  std::optional<bool> console_;
  std::optional<std::wstring> saved_;
};

}  // namespace

// A file or a pipe is no console; a character device may be one.
std::unique_ptr<StatusConsole> StatusConsole::ofStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE ||
      GetFileType(error) != FILE_TYPE_CHAR)
    return nullptr;
  return std::make_unique<ConsoleWindow>(error);
}
