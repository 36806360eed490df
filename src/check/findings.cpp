/*
 * Turns the findings gathered for one file into console lines. The printer sorts pointers to the
 * kept findings by offset, has the offsets looked up as lines and columns in one call, then writes
 * each line with its quoted text filled in. Notes on findings counted but not kept come last, so
 * they rely on the counts and not on the kept list.
 */
#include "check/findings.h"

#include <algorithm>

#include "check/places.h"
#include "texts/printable.h"

namespace {

namespace fs = std::filesystem;

// The sentence with the text found at its place, where it has a mark.
std::string sentence(const fs::path& file, bool rereadable, const Finding& finding) {
  std::string text = finding.text;
  const std::size_t mark = text.find(kFoundMark);
  if (mark == std::string::npos) return text;
  // The mark must still be replaced here, or it would show up in the printed sentence.
  if (!rereadable) return text.replace(mark, 1, kFoundUnread);
  bool cut = false;
  const std::string bytes = textAt(file, finding.at, cut);
  return text.replace(mark, 1, foundText(bytes, cut));
}

}  // namespace

Findings Findings::only(Severity severity) const {
  Findings kept;
  for (const Finding& finding : shown_)
    if (finding.severity == severity) kept.shown_.push_back(finding);
  for (std::size_t k = 0; k < counts_.size(); ++k)
    if (severityOf(static_cast<Kind>(k)) == severity) kept.counts_[k] = counts_[k];
  kept.totals_[static_cast<int>(severity)] = totals_[static_cast<int>(severity)];
  return kept;
}

std::string findingLine(const std::string& label, const Place* place, Severity severity,
                        Kind kind, const std::string& sentence) {
  std::string line = label + ':';
  if (place != nullptr)
    line += std::to_string(place->line) + ':' + std::to_string(place->column) + ':';
  return line + ' ' + severityName(severity) + ": " + sentence + " [" + kindName(kind) +
         "]\n";
}

void printFindings(const std::string& name, const fs::path& file,
                   const Findings& findings, bool rereadable, std::ostream& out) {
  // A name may hold any bytes: shown as it is, it could forge a finding.
  const std::string label = printable(name);
  std::vector<const Finding*> shown;
  for (const Finding& finding : findings.shown()) shown.push_back(&finding);
  // Findings at the same offset stay in the order they were found. The sort also makes the offsets
  // collected below ascend.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Finding* a, const Finding* b) { return a->at < b->at; });
  // A file that cannot be read again gives its findings without places.
  std::vector<std::uint64_t> offsets;
  for (const Finding* finding : shown)
    if (finding->placed && rereadable) offsets.push_back(finding->at);
  const std::vector<Place> places = locate(file, offsets);

  // Indexes `places`, which has entries only for findings that passed the test above. The test in
  // this loop must stay the same, or later findings would get another's place.
  std::size_t placed = 0;
  for (const Finding* finding : shown) {
    const bool hasPlace = finding->placed && rereadable;
    out << findingLine(label, hasPlace ? &places[placed++] : nullptr, finding->severity,
                       finding->kind, sentence(file, rereadable, *finding));
  }
  for (int k = 0; k < static_cast<int>(Kind::kKinds); ++k) {
    const Kind kind = static_cast<Kind>(k);
    const std::uint64_t count = findings.countOf(kind);
    // With 13 found of a kind and 10 kept, the note is made for the other 3; at exactly 10 there
    // is none.
    if (count > Findings::kShown)
      out << findingLine(label, nullptr, Severity::kNote, Kind::kMore,
                         textMore(count - Findings::kShown, kind));
  }
}
