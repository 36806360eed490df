/*
 * Writes status text to standard error when that is a terminal, and asks for the width anew at
 * each call, so a resized window is noticed.
 */
#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/status_console.h"

namespace {

class Terminal final : public StatusConsole {
 public:
  unsigned width() override {
    winsize size = {};
    // A terminal may report zero columns; 80 keeps callers from getting that.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
  }

  bool write(std::string_view text) override {
    while (!text.empty()) {
      const ssize_t put = ::write(STDERR_FILENO, text.data(), text.size());
      // An interrupted call wrote nothing and is repeated.
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  void showTitle(const std::string&) override {}
  void restoreTitle() override {}
};

}  // namespace

std::unique_ptr<StatusConsole> StatusConsole::ofStandardError() {
  if (!isatty(STDERR_FILENO)) return nullptr;
  return std::make_unique<Terminal>();
}
