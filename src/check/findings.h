#pragma once

#include <array>
#include <cstdint>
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
};

// The findings of one file: every one counted, the first kShown of each kind
// kept to be shown. Keeping the rest would cost memory in proportion to the
// file.
class Findings {
 public:
  static constexpr std::uint64_t kShown = 10;

  // Counts a finding of `kind`; true when it is to be shown, and then the
  // caller adds it.
  bool count(Kind kind) { return ++counts_[static_cast<int>(kind)] <= kShown; }
  void add(Finding finding) { shown_.push_back(std::move(finding)); }
  void add(Kind kind, std::uint64_t at, std::string text) {
    if (count(kind)) add(Finding{kind, true, at, std::move(text)});
  }

  std::uint64_t countOf(Kind kind) const { return counts_[static_cast<int>(kind)]; }
  std::uint64_t errors() const { return total(Severity::kError); }
  std::uint64_t warnings() const { return total(Severity::kWarning); }
  const std::vector<Finding>& shown() const { return shown_; }

 private:
  std::uint64_t total(Severity severity) const;

  std::array<std::uint64_t, static_cast<std::size_t>(Kind::kKinds)> counts_{};
  std::vector<Finding> shown_;
};
