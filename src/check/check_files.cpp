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

void printFindings(const std::string& name, const FileReport& report, std::ostream& out) {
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
    out << name << ':';
    if (finding->placed && report.rereadable) {
      const Place& place = places[placed++];
      out << place.line << ':' << place.column << ':';
    }
    out << ' ' << severityName(severityOf(finding->kind)) << ": "
        << sentence(file, report.rereadable, *finding) << " [" << kindName(finding->kind)
        << "]\n";
  }
  for (int k = 0; k < static_cast<int>(Kind::kKinds); ++k) {
    const Kind kind = static_cast<Kind>(k);
    const std::uint64_t count = report.findings.countOf(kind);
    if (count > Findings::kShown)
      out << name << ": note: " << textMore(count - Findings::kShown, kind) << " ["
          << kindName(Kind::kMore) << "]\n";
  }
}

void printSummary(const std::string& name, const FileReport& report, std::ostream& out) {
  if (report.findings.errors() == 0)
    out << name << ": "
        << textSummary(report.n, report.entries, report.zeros, report.bandwidth,
                       report.profile, report.negatives)
        << '\n';
  out << name << ": " << textCounts(report.findings.errors(), report.findings.warnings())
      << '\n';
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
               std::ostream& out) {
  int status = 0;
  try {
    for (const std::string& name : names) {
      const FileReport report = checkFile(name, plan, picture);
      printFindings(name, report, out);
      printSummary(name, report, out);
      if (report.findings.errors() > 0 || report.findings.warnings() > 0) status = 1;
      if (picture && report.findings.errors() == 0 && !savePicture(name, report, out))
        status = 1;
    }
  } catch (const std::bad_alloc&) {
    out << kMemAllocError;
    status = 1;
  }
  out.flush();
  return status;
}
