#pragma once

#include <memory>
#include <string>
#include <string_view>

// Standard error where a person watches it: a terminal, or on Windows a
// console window; never a file or a pipe. The progress line (progress.h) is
// drawn there, and on Windows the console window's title shows it too.
class StatusConsole {
 public:
  // Standard error's; null when it is no terminal or console window.
  static std::unique_ptr<StatusConsole> ofStandardError();

  virtual ~StatusConsole() = default;
  // The columns of its lines: text as wide as that wraps.
  virtual unsigned width() = 0;
  // False when not all of it could be written.
  virtual bool write(std::string_view text) = 0;
  // Shows `text` as the window's title; the title it had is given back by
  // restoreTitle(). A POSIX terminal's title is left to its shell.
  virtual void showTitle(const std::string& text) = 0;
  virtual void restoreTitle() = 0;
};
