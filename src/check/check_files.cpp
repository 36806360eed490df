#include "check/check_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>

#include "check/file_check.h"
#include "check/places.h"
#include "matrix/load_rules.h"
#include "report/write_picture.h"
#include "texts/texts.h"

namespace {

namespace fs = std::filesystem;

// The sentence with the text found at its place, where it has a mark.
std::string sentence(const fs::path& file, bool rereadable, const Finding& finding) {
  std::string text = finding.text;
  const std::size_t mark = text.find(kFoundMark);
  if (mark == std::string::npos) return text;
  if (!rereadable) return text.replace(mark, 1, kFoundUnread);
  bool cut = false;
  const std::string bytes = textAt(file, finding.at, cut);
  return text.replace(mark, 1, foundText(bytes, cut));
}

// "LABEL:LINE:COLUMN: SEVERITY: SENTENCE [KIND]", LINE and COLUMN only with a
// place. Each line is made whole before any of it is printed, so that memory
// that runs out while one is made leaves none of it on the console.
std::string findingLine(const std::string& label, const Place* place, Kind kind,
                        const std::string& sentence) {
  std::string line = label + ':';
  if (place != nullptr)
    line += std::to_string(place->line) + ':' + std::to_string(place->column) + ':';
  return line + ' ' + severityName(severityOf(kind)) + ": " + sentence + " [" +
         kindName(kind) + "]\n";
}

// `label` is the file's name as it is printed.
void printFindings(const std::string& name, const std::string& label,
                   const FileReport& report, std::ostream& out) {
  const fs::path file = fs::u8path(name);
  std::vector<const Finding*> shown;
  for (const Finding& finding : report.findings.shown()) shown.push_back(&finding);
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Finding* a, const Finding* b) { return a->at < b->at; });
  // A file that cannot be read again gives its findings without places.
  std::vector<std::uint64_t> offsets;
  for (const Finding* finding : shown)
    if (finding->placed && report.rereadable) offsets.push_back(finding->at);
  const std::vector<Place> places = locate(file, offsets);

  std::size_t placed = 0;
  for (const Finding* finding : shown) {
    const bool hasPlace = finding->placed && report.rereadable;
    out << findingLine(label, hasPlace ? &places[placed++] : nullptr, finding->kind,
                       sentence(file, report.rereadable, *finding));
  }
  for (int k = 0; k < static_cast<int>(Kind::kKinds); ++k) {
    const Kind kind = static_cast<Kind>(k);
    const std::uint64_t count = report.findings.countOf(kind);
    if (count > Findings::kShown)
      out << findingLine(label, nullptr, Kind::kMore,
                         textMore(count - Findings::kShown, kind));
  }
}

void printSummary(const std::string& label, const FileReport& report, std::ostream& out) {
  if (report.findings.errors() == 0)
    out << label + ": " +
               textSummary(report.n, report.entries, report.zeros, report.bandwidth,
                           report.profile, report.negatives) +
               '\n';
  out << label + ": " + textCounts(report.findings.errors(), report.findings.warnings()) +
             '\n';
}

// Saves the checked file's picture and says where; false when it is not all
// on disk.
bool savePicture(const std::string& name, const FileReport& report, std::ostream& out) {
  const bool written = writePictureFile(*report.picture, fs::u8path(name));
  out << (written ? kPictureWritten : kPictureWriteError);
  return written;
}

}  // namespace

int checkFiles(const std::vector<std::string>& names, bool picture, const WorkPlan& plan,
               std::ostream& out, Progress* progress) {
  int status = 0;
  try {
    for (const std::string& name : names) {
      const FileReport report = checkFile(name, plan, picture, progress);
      // A name may hold any bytes: shown as it is, it could forge a finding.
      const std::string label = printable(name);
      printFindings(name, label, report, out);
      printSummary(label, report, out);
      if (report.findings.errors() > 0 || report.findings.warnings() > 0) status = 1;
      if (picture && report.findings.errors() > 0)
        out << findingLine(label, nullptr, Kind::kPicture, textNoPicture());
      else if (picture && !savePicture(name, report, out))
        status = 1;
    }
  } catch (const std::bad_alloc&) {
    out << kMemAllocError;
    status = 1;
  }
  out.flush();
  return status;
}
