/*
 * Cuts a program's console output down to what a test compares, one line out for each line in.
 */
#include "support/findings_text.h"

#include <regex>
#include <sstream>

std::string reducedFindings(const std::string& console, const std::string& name) {
  static const std::regex placed(
      R"(^(\d+:\d+: )?(error|warning|note|help): .* \[([a-z-]+)\]$)");
  std::istringstream lines(console);
  std::string line, out;
  while (std::getline(lines, line)) {
    if (line.rfind(name + ":", 0) != 0) {
      out += "not about " + name + ": " + line + "\n";
      continue;
    }
    line.erase(0, name.size() + 1);
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    std::smatch m;
    // "3:5: error: no such row [bad-row]" comes out as "3:5: error [bad-row]".
    if (std::regex_match(line, m, placed) && m[3] != "more")
      line = m[1].str() + m[2].str() + " [" + m[3].str() + "]";
    out += line + "\n";
  }
  return out;
}
