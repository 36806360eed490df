#include "support/findings_text.h"

#include <regex>
#include <sstream>

#include "check/check_texts.h"
#include "support/json_value.h"
#include "support/texts.h"
#include "texts/printable.h"

namespace {

void require(bool holds, const std::string& what) {
  if (!holds) throw JsonError(what);
}

}  // namespace

std::string reducedFindings(const std::string& console, const std::string& name) {
  static const std::regex placed(
      R"(^(\d+:\d+: )?(error|warning|note|help): .* \[([a-z0-9-]+)\]$)");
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
    if (std::regex_match(line, m, placed) && m[3] != "more")
      line = m[1].str() + m[2].str() + " [" + m[3].str() + "]";
    out += line + "\n";
  }
  return out;
}

std::string textOfJson(const std::string& document, double tiny) {
  const JsonValue json = parseJson(document);
  std::string text;
  for (const JsonValue& file : json["files"].items) {
    const std::string label = printable(file["name"].text);
    std::string pictureNote;
    for (const JsonValue& f : file["findings"].items) {
      std::string line = label + ":";
      if (!f["line"].isNull()) {
        line += std::to_string(f["line"].whole()) + ":" +
                std::to_string(f["column"].whole()) + ":";
        f["offset"].whole();
      } else {
        require(f["column"].isNull() && f["offset"].isNull(), "a place in part");
      }
      line += " " + f["severity"].text + ": " + f["text"].text + " [" + f["kind"].text +
              "]\n";
      // The text gives this note last, after the counts.
      (f["kind"].text == "picture" ? pictureNote : text) += line;
    }
    const JsonValue& summary = file["summary"];
    if (!summary.isNull()) {
      require(summary.members.size() == (tiny > 0.0 ? 8u : 6u), "the summary's members");
      text += label + ": " +
              textSummary(static_cast<std::uint32_t>(summary["order"].whole()),
                          static_cast<std::int64_t>(summary["entries"].whole()),
                          summary["stored_zeros"].whole(), summary["bandwidth"].whole(),
                          summary["profile"].whole(),
                          summary["negative_diagonal_values"].whole(), tiny,
                          tiny > 0.0 ? summary["tiny_values"].whole() : 0) +
              "\n";
      if (tiny > 0.0)
        require(summary["tiny"].text == shortestText(tiny), "the tiny size");
    }
    text +=
        label + ": " +
        textCounts(file["counts"]["errors"].whole(), file["counts"]["warnings"].whole()) +
        "\n" + pictureNote;
    for (const auto& member : file.members) {
      if (member.first != "picture") continue;
      require(member.second["file"].text == kPictureFileName, "the picture's name");
      text += member.second["written"].boolean ? kPictureWritten : kPictureWriteError;
    }
  }
  return text;
}
