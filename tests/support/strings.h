/*
 * Small string helpers that test for a prefix or suffix and replace text from left to right,
 * without searching the replacements again.
 */
#pragma once

#include <string>

inline bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

inline bool endsWith(const std::string& text, const std::string& end) {
  // Without the size test the subtraction would wrap around for a short text.
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// `text` with every `from` in it replaced by `to`.
inline std::string replaced(const std::string& text, const std::string& from,
                            const std::string& to) {
  std::string out;
  for (std::size_t at = 0;;) {
    // `from` must not be empty, or the search would never advance.
    const std::size_t next = text.find(from, at);
    out += text.substr(at, next - at);
    if (next == std::string::npos) return out;
    out += to;
    at = next + from.size();
  }
}
