#include "check/check_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>

#include "check/file_check.h"
#include "check/mistakes.h"
#include "matrix/load_rules.h"
#include "report/write_picture.h"
#include "texts/texts.h"

namespace {

namespace fs = std::filesystem;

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
      const std::string label = printable(name);
      printFindings(name, fs::u8path(name), report.findings, report.rereadable, out);
      // The mistake the findings come from, read again for: only a regular
      // file can be.
      if (report.rereadable && showsStructure(report.findings))
        printFindings(
            name, fs::u8path(name),
            findHelps(fs::u8path(name), report, plan, progress,
                      progress != nullptr ? textChecking(label) : std::string()),
            true, out);
      printSummary(label, report, out);
      if (report.findings.errors() > 0 || report.findings.warnings() > 0) status = 1;
      if (picture && report.findings.errors() > 0)
        out << findingLine(label, nullptr, Severity::kNote, Kind::kPicture,
                           textNoPicture());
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
