#pragma once

#include <string>
#include <string_view>

// Any text as one line of plain text: the bytes a terminal would act on, or
// that are not ASCII, as \xNN, a backslash doubled so that each escape stands
// for one byte. Every line that names a file, a run's message or a check's
// finding, shows its name so, so that no name can forge a line or reach the
// terminal as a command.
inline std::string printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    } else {
      text += c;
    }
  }
  return text;
}
