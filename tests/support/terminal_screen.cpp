/*
 * Replays output on a list of growing lines with a cursor column, then trims and joins them.
 */
#include "support/terminal_screen.h"

#include <vector>

std::string screenOf(const std::string& shown) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : shown) {
    std::string& line = lines.back();
    if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (c == '\r') {
      // Moving back erases nothing: "abc\rX" shows "Xbc".
      column = 0;
    } else if (c == '\b') {
      if (column > 0) --column;
    } else {
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  std::string screen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t end = lines[i].find_last_not_of(' ');
    if (end != std::string::npos) screen.append(lines[i], 0, end + 1);
    // A final line feed leaves an empty last line, so "a\n" keeps its line feed.
    if (i + 1 < lines.size()) screen += '\n';
  }
  return screen;
}
