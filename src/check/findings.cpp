#include "check/findings.h"

#include <algorithm>
#include <cstring>

#include "check/places.h"
#include "texts/printable.h"

namespace {

namespace fs = std::filesystem;

// A place as JSON: its members, null where there is none.
std::string jsonPlace(const Place* place, const Finding& finding) {
  if (place == nullptr) return "\"line\": null, \"column\": null, \"offset\": null";
  return "\"line\": " + std::to_string(place->line) +
         ", \"column\": " + std::to_string(place->column) +
         ", \"offset\": " + std::to_string(finding.at);
}

// The length of the UTF-8 sequence at `bytes` (`size` of them), 0 when it is
// none: no overlong form, no surrogate, nothing past U+10FFFF.
std::size_t utf8Length(const unsigned char* bytes, std::size_t size) {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (size < length || bytes[1] < low || bytes[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (bytes[k] < 0x80 || bytes[k] > 0xBF) return 0;
  return length;
}

}  // namespace

void Findings::flush(std::size_t count) {
  if (printer_ == nullptr || count == 0) return;
  if (count == shown_.size()) {
    printer_->print(shown_);
    shown_.clear();
    return;
  }
  const auto end = shown_.begin() + static_cast<std::ptrdiff_t>(count);
  printer_->print(std::vector<Finding>(std::make_move_iterator(shown_.begin()),
                                       std::make_move_iterator(end)));
  shown_.erase(shown_.begin(), end);
}

std::uint64_t Findings::notShown(Kind kind) const {
  const std::uint64_t count = countOf(kind);
  if (choice_.all || choice_.ignores(kind) || count <= kShown) return 0;
  return count - kShown;
}

Findings Findings::only(Severity severity) const {
  Findings kept;
  kept.choice_ = choice_;
  for (const Finding& finding : shown_)
    if (finding.severity == severity) kept.shown_.push_back(finding);
  for (std::size_t k = 0; k < counts_.size(); ++k)
    if (severityOf(static_cast<Kind>(k)) == severity) kept.counts_[k] = counts_[k];
  kept.totals_[static_cast<int>(severity)] = totals_[static_cast<int>(severity)];
  if (severity == Severity::kError) kept.foundErrors_ = foundErrors_;
  return kept;
}

void Findings::withdraw(std::uint64_t at, std::initializer_list<Kind> kinds) {
  const auto taken = [&](const Finding& finding) {
    if (finding.at != at ||
        std::find(kinds.begin(), kinds.end(), finding.kind) == kinds.end())
      return false;
    // Helps go with a finding and are not counted.
    if (finding.severity != Severity::kHelp) {
      --counts_[static_cast<int>(finding.kind)];
      --totals_[static_cast<int>(finding.severity)];
      if (finding.severity == Severity::kError) --foundErrors_;
    }
    return true;
  };
  shown_.erase(std::remove_if(shown_.begin(), shown_.end(), taken), shown_.end());
}

std::string findingLine(const std::string& label, const Place* place, Severity severity,
                        Kind kind, const std::string& sentence) {
  std::string line = label + ':';
  if (place != nullptr)
    line += std::to_string(place->line) + ':' + std::to_string(place->column) + ':';
  return line + ' ' + severityName(severity) + ": " + sentence + " [" + kindName(kind) +
         "]\n";
}

std::string jsonString(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text = "\"";
  const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t k = 0; k < bytes.size();) {
    const unsigned char byte = data[k];
    if (byte == '"' || byte == '\\') {
      text += '\\';
      text += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\u00";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    } else if (byte < 0x80) {
      text += static_cast<char>(byte);
    } else if (const std::size_t length = utf8Length(data + k, bytes.size() - k)) {
      text.append(bytes, k, length);
      k += length;
      continue;
    } else {
      text += "\\ufffd";
    }
    ++k;
  }
  return text + '"';
}

void FindingPrinter::put(const char* text) {
  const std::size_t size = std::strlen(text);
  if (pending_.empty() && size > 0 && text[size - 1] == '\n')
    out_ << text;
  else
    put(std::string(text));
}

void FindingPrinter::put(const std::string& text) {
  const std::size_t end = text.rfind('\n');
  if (end == std::string::npos) {
    pending_ += text;
    return;
  }
  if (pending_.empty())
    out_.write(text.data(), static_cast<std::streamsize>(end + 1));
  else
    out_ << pending_ + text.substr(0, end + 1);
  pending_.assign(text, end + 1, std::string::npos);
}

void FindingPrinter::begin() {
  if (format_ == FindingFormat::kJson) put("{\"files\": [\n");
}

void FindingPrinter::end() {
  if (format_ == FindingFormat::kJson) put("\n]}\n");
}

void FindingPrinter::startFile(const std::string& name, const fs::path& file,
                               bool rereadable) {
  // A name may hold any bytes: shown as it is, it could forge a finding.
  label_ = printable(name);
  file_ = file;
  rereadable_ = rereadable;
  places_.reset();
  firstFinding_ = true;
  if (format_ == FindingFormat::kJson)
    put(std::string(firstFile_ ? "" : ",\n") + "{\"name\": " + jsonString(name) +
        ", \"findings\": [");
  firstFile_ = false;
}

void FindingPrinter::print(const std::vector<Finding>& findings) {
  std::vector<const Finding*> shown;
  for (const Finding& finding : findings) shown.push_back(&finding);
  // Those at no place, about the whole file, come after those at one.
  std::stable_sort(shown.begin(), shown.end(), [](const Finding* a, const Finding* b) {
    return a->placed != b->placed ? a->placed : a->at < b->at;
  });
  for (const Finding* finding : shown) {
    // A file that cannot be read again gives its findings without places.
    if (!finding->placed || !rereadable_) {
      printOne(*finding, nullptr);
      continue;
    }
    if (!places_) places_ = std::make_unique<PlaceReader>(file_);
    const Place place = places_->placeOf(finding->at);
    printOne(*finding, &place);
  }
}

// The finding's sentence, with the text found at its place where it has a
// mark, made whole before it is printed.
void FindingPrinter::printOne(const Finding& finding, const Place* place) {
  std::string sentence = finding.text;
  const std::size_t mark = sentence.find(kFoundMark);
  if (mark != std::string::npos) {
    if (!rereadable_) {
      sentence.replace(mark, 1, kFoundUnread);
    } else {
      if (!places_) places_ = std::make_unique<PlaceReader>(file_);
      bool cut = false;
      const std::string bytes = places_->textAt(finding.at, cut);
      sentence.replace(mark, 1, foundText(bytes, cut));
    }
  }
  if (format_ == FindingFormat::kText) {
    put(findingLine(label_, place, finding.severity, finding.kind, sentence));
    return;
  }
  put(std::string(firstFinding_ ? "\n{" : ",\n{") + jsonPlace(place, finding) +
      ", \"severity\": " + jsonString(severityName(finding.severity)) + ", \"kind\": " +
      jsonString(kindName(finding.kind)) + ", \"text\": " + jsonString(sentence) + "}");
  firstFinding_ = false;
}

void FindingPrinter::printMore(const Findings& findings) {
  for (int k = 0; k < static_cast<int>(Kind::kKinds); ++k) {
    const Kind kind = static_cast<Kind>(k);
    if (const std::uint64_t more = findings.notShown(kind))
      printOne(Finding{Kind::kMore, false, 0, textMore(more, kind)}, nullptr);
  }
}

void FindingPrinter::endFindings() {
  if (format_ == FindingFormat::kJson) put(firstFinding_ ? "]" : "\n]");
}

void FindingPrinter::member(const char* name, const std::string& value) {
  if (format_ == FindingFormat::kJson)
    put(std::string(", ") + jsonString(name) + ": " + value);
}

void FindingPrinter::text(const std::string& line) {
  if (format_ == FindingFormat::kText) put(label_ + ": " + line + '\n');
}

void FindingPrinter::endFile() {
  if (format_ == FindingFormat::kJson) put("}");
}

void printFindings(const std::string& name, const fs::path& file,
                   const Findings& findings, bool rereadable, std::ostream& out) {
  FindingPrinter printer(FindingFormat::kText, out);
  printer.startFile(name, file, rereadable);
  printer.print(findings.shown());
  printer.printMore(findings);
}
