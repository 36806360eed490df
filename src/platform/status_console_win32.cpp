#include <windows.h>

#include <optional>
#include <vector>

#include "platform/status_console.h"

namespace {

// Room for any title a console window has (64 KiB of UTF-16).
constexpr DWORD kTitleLength = 32 * 1024;

class ConsoleWindow final : public StatusConsole {
 public:
  explicit ConsoleWindow(HANDLE console) : console_(console) {}

  unsigned width() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console_, &info) || info.dwSize.X <= 0) return 80;
    return static_cast<unsigned>(info.dwSize.X);
  }

  bool write(std::string_view text) override {
    DWORD written = 0;
    return WriteConsoleA(console_, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) &&
           written == text.size();
  }

  // The window's own title is read once, before the first change: a title
  // that cannot be read is not changed, so that it can always be given back.
  void showTitle(const std::string& text) override {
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
  HANDLE console_;
  std::optional<std::wstring> saved_;
};

}  // namespace

// Only a console answers for its mode: a file, a pipe or the NUL device does not.
std::unique_ptr<StatusConsole> StatusConsole::ofStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error == nullptr || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode))
    return nullptr;
  return std::make_unique<ConsoleWindow>(error);
}
