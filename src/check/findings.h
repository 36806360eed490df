#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_texts.h"

// One thing the check says about a file: its kind, where it is (a byte offset
// of the file, the byte order mark counted), and its sentence. Where the
// sentence holds kFoundMark, the text at that offset goes in its place when
// the finding is shown.
struct Finding {
  Kind kind = Kind::kOpen;
  bool placed = true;  // false: about the whole file, at no place
  std::uint64_t at = 0;
  std::string text;
  // The kind's own, but for a conversion, which refuses some of what the
  // check only warns about.
  Severity severity = severityOf(kind);
};

// The findings of one file: every one counted, the first kShown of each kind
// kept to be shown. Keeping the rest would cost memory in proportion to the
// file.
class Findings {
 public:
  static constexpr std::uint64_t kShown = 10;

  // Counts a finding of `kind`; true when it is to be shown, and then the
  // caller adds it.
  bool count(Kind kind) { return count(kind, severityOf(kind)); }
  bool count(Kind kind, Severity severity) {
    ++totals_[static_cast<int>(severity)];
    return ++counts_[static_cast<int>(kind)] <= kShown;
  }
  void add(Finding finding) { shown_.push_back(std::move(finding)); }
  void add(Kind kind, std::uint64_t at, std::string text) {
    if (count(kind)) add(Finding{kind, true, at, std::move(text)});
  }
  // Counts and adds a finding of any severity.
  void report(Finding finding) {
    if (count(finding.kind, finding.severity)) add(std::move(finding));
  }

  std::uint64_t countOf(Kind kind) const { return counts_[static_cast<int>(kind)]; }
  std::uint64_t errors() const { return totals_[static_cast<int>(Severity::kError)]; }
  std::uint64_t warnings() const { return totals_[static_cast<int>(Severity::kWarning)]; }
  const std::vector<Finding>& shown() const { return shown_; }
  // These findings less those of other severities.
  Findings only(Severity severity) const;

 private:
  std::array<std::uint64_t, static_cast<std::size_t>(Kind::kKinds)> counts_{};
  std::array<std::uint64_t, 4> totals_{};  // by severity
  std::vector<Finding> shown_;
};

struct Place;

// "LABEL:LINE:COLUMN: SEVERITY: SENTENCE [KIND]" and its line end, LINE and
// COLUMN only with a place, made whole before any of it is printed, so that
// memory that runs out while one is made leaves none of it on the console.
std::string findingLine(const std::string& label, const Place* place, Severity severity,
                        Kind kind, const std::string& sentence);

// Writes the findings shown, in the order of their places, one line each as
// "NAME:LINE:COLUMN: SEVERITY: TEXT [KIND]" (NAME printable, as the text found
// is), then a "more" note for each kind
// of which more were found than shown. The places and the text found at them
// come from reading `file` again, and only when it is `rereadable`.
void printFindings(const std::string& name, const std::filesystem::path& file,
                   const Findings& findings, bool rereadable, std::ostream& out);
