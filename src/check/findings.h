#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_texts.h"
#include "check/places.h"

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

// Which findings are shown: the first kShown of each kind, or with `all`
// every one; the kinds `ignored` neither shown nor counted.
struct FindingChoice {
  bool all = false;
  std::array<bool, static_cast<std::size_t>(Kind::kKinds)> ignored{};

  bool ignores(Kind kind) const { return ignored[static_cast<std::size_t>(kind)]; }
};

class FindingPrinter;

// The findings of one file: every one counted, the first kShown of each kind
// kept to be shown. Keeping the rest would cost memory in proportion to the
// file; with every finding shown, they are handed to a printer a batch at a
// time as they come, and none is kept after.
class Findings {
 public:
  static constexpr std::uint64_t kShown = 10;
  static constexpr std::size_t kBatch = 1024;

  Findings() = default;
  // By `choice`; with `printer` (which must outlive them), every finding to
  // be shown goes to it in batches, the last on flush().
  Findings(const FindingChoice& choice, FindingPrinter* printer)
      : choice_(choice), printer_(printer) {}

  // Counts a finding of `kind`; true when it is to be shown, and then the
  // caller adds it.
  bool count(Kind kind) { return count(kind, severityOf(kind)); }
  bool count(Kind kind, Severity severity) {
    ++counts_[static_cast<int>(kind)];
    if (severity == Severity::kError) ++foundErrors_;
    if (choice_.ignores(kind)) return false;
    ++totals_[static_cast<int>(severity)];
    return choice_.all || counts_[static_cast<int>(kind)] <= kShown;
  }
  void add(Finding finding) {
    shown_.push_back(std::move(finding));
    if (printer_ != nullptr && shown_.size() >= 2 * kBatch) flush(kBatch);
  }
  void add(Kind kind, std::uint64_t at, std::string text) {
    if (count(kind)) add(Finding{kind, true, at, std::move(text)});
  }
  // Counts and adds a finding of any severity.
  void report(Finding finding) {
    if (count(finding.kind, finding.severity)) add(std::move(finding));
  }
  // Hands the findings not yet printed to the printer, if any.
  void flush() { flush(shown_.size()); }

  // Takes back the findings shown of these kinds at `at`: what was judged of
  // a number that turns out to be part of a word that does not read.
  void withdraw(std::uint64_t at, std::initializer_list<Kind> kinds);

  // Found, whether counted or not.
  std::uint64_t countOf(Kind kind) const { return counts_[static_cast<int>(kind)]; }
  bool anyError() const { return foundErrors_ > 0; }
  // Counted: not of the kinds ignored.
  std::uint64_t errors() const { return totals_[static_cast<int>(Severity::kError)]; }
  std::uint64_t warnings() const { return totals_[static_cast<int>(Severity::kWarning)]; }
  // How many of `kind` were counted but not shown.
  std::uint64_t notShown(Kind kind) const;
  const std::vector<Finding>& shown() const { return shown_; }
  // These findings less those of other severities.
  Findings only(Severity severity) const;

 private:
  FindingChoice choice_;
  FindingPrinter* printer_ = nullptr;
  std::array<std::uint64_t, static_cast<std::size_t>(Kind::kKinds)> counts_{};
  std::array<std::uint64_t, 8> totals_{};  // by severity, room for each
  std::uint64_t foundErrors_ = 0;
  std::vector<Finding> shown_;

  // Prints the first `count` of shown_. The last kBatch stay until the end,
  // so that a withdraw() still finds what was judged of the latest words.
  void flush(std::size_t count);
};

// "LABEL:LINE:COLUMN: SEVERITY: SENTENCE [KIND]" and its line end, LINE and
// COLUMN only with a place, made whole before any of it is printed, so that
// memory that runs out while one is made leaves none of it on the console.
std::string findingLine(const std::string& label, const Place* place, Severity severity,
                        Kind kind, const std::string& sentence);

// How findings are printed: as lines for people, or as one JSON document.
enum class FindingFormat : std::uint8_t { kText, kJson };

// `bytes` as a JSON string, quoted: UTF-8 as it is, what JSON cannot hold as
// it is escaped, and each byte that is not UTF-8 as U+FFFD.
std::string jsonString(const std::string& bytes);

// Prints the findings of one file after another to `out`: as text, each one
// a findingLine; as JSON, each file an object of the document's "files"
// array, each finding an object of the file's "findings" on a line of its
// own, written when the next line begins (put()):
//
//   {"files": [
//   {"name": "m.dat", "findings": [
//   {"line": 2, "column": 9, "offset": 16, "severity": "warning", ...},
//   {"line": 4, "column": 1, "offset": 25, "severity": "warning", ...}
//   ], "summary": {...}, "counts": {"errors": 0, "warnings": 1}}
//   ]}
//
// (line, column and offset null for a finding at no place, as the text
// gives none). What follows a file's findings is the caller's (text(),
// member()).
class FindingPrinter {
 public:
  FindingPrinter(FindingFormat format, std::ostream& out) : format_(format), out_(out) {}

  FindingFormat format() const { return format_; }
  // Writes `text` up to its last line end, with what came before it since
  // the last one: only whole lines are written, so that a console cut short
  // by memory that runs out ends with whole lines, in JSON too.
  void put(const std::string& text);
  // The same, of a fixed text, with nothing to allocate for a whole line:
  // what is told once it is done is told.
  void put(const char* text);

  // The document's head and tail, for JSON.
  void begin();
  void end();

  // The file named `name` (as given) is `file`; its places and the text at
  // them come from reading it again, only when it is `rereadable`.
  void startFile(const std::string& name, const std::filesystem::path& file,
                 bool rereadable);
  // Findings in the order they were found, printed in the order of their
  // places, then those at no place in the order they were found.
  void print(const std::vector<Finding>& findings);
  // For each kind of which more were counted than shown, a "more" note.
  void printMore(const Findings& findings);
  // Ends the findings: as JSON, the array; the file's object stays open for
  // its members.
  void endFindings();
  // As JSON, the member `name` of the file's object, `value` its JSON text.
  void member(const char* name, const std::string& value);
  // As text, `line` after the file's name and ": ".
  void text(const std::string& line);
  void endFile();

 private:
  void printOne(const Finding& finding, const Place* place);

  const FindingFormat format_;
  std::ostream& out_;
  std::string label_;  // the file's name as text prints it
  std::filesystem::path file_;
  bool rereadable_ = false;
  std::unique_ptr<PlaceReader> places_;  // made at the file's first place
  bool firstFile_ = true;
  bool firstFinding_ = true;
  std::string pending_;  // the line begun, not yet written
};

// Writes the findings shown, in the order of their places, one line each as
// "NAME:LINE:COLUMN: SEVERITY: TEXT [KIND]" (NAME printable, as the text found
// is), then a "more" note for each kind
// of which more were found than shown. The places and the text found at them
// come from reading `file` again, and only when it is `rereadable`.
void printFindings(const std::string& name, const std::filesystem::path& file,
                   const Findings& findings, bool rereadable, std::ostream& out);
