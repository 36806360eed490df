#include "check/check_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>

#include "check/file_check.h"
#include "check/mistakes.h"
#include "check/places.h"
#include "matrix/load_rules.h"
#include "report/write_picture.h"
#include "texts/printable.h"
#include "texts/texts.h"

namespace {

namespace fs = std::filesystem;

std::string number(std::uint64_t value) { return std::to_string(value); }

// The summary's numbers as JSON; null for a file with errors, which has
// none in text either.
std::string jsonSummary(const FileReport& report, const CheckOptions& options) {
  if (report.findings.anyError()) return "null";
  std::string json = "{\"order\": " + number(report.n) +
                     ", \"entries\": " + std::to_string(report.entries) +
                     ", \"stored_zeros\": " + number(report.zeros) +
                     ", \"bandwidth\": " + number(report.bandwidth) +
                     ", \"profile\": " + number(report.profile) +
                     ", \"negative_diagonal_values\": " + number(report.negatives);
  if (options.tiny > 0.0)
    json += ", \"tiny_values\": " + number(report.tinies) +
            ", \"tiny\": " + shortestText(options.tiny);
  return json + "}";
}

// The summary, of a file without errors (of any kind, ignored or not: its
// numbers would not be of what a run loads), and the counts.
void printSummary(FindingPrinter& printer, const FileReport& report,
                  const CheckOptions& options) {
  const Findings& findings = report.findings;
  if (printer.format() == FindingFormat::kJson) {
    printer.member("summary", jsonSummary(report, options));
    printer.member("counts", "{\"errors\": " + number(findings.errors()) +
                                 ", \"warnings\": " + number(findings.warnings()) + "}");
    return;
  }
  if (!findings.anyError())
    printer.text(textSummary(report.n, report.entries, report.zeros, report.bandwidth,
                             report.profile, report.negatives, options.tiny,
                             report.tinies));
  printer.text(textCounts(findings.errors(), findings.warnings()));
}

// Saves the checked file's picture and says where; false when it is not all
// on disk.
bool savePicture(const std::string& name, const FileReport& report,
                 FindingPrinter& printer) {
  const bool written = writePictureFile(*report.picture, fs::u8path(name));
  if (printer.format() == FindingFormat::kJson)
    printer.member("picture", std::string("{\"file\": ") + jsonString(kPictureFileName) +
                                  ", \"written\": " + (written ? "true" : "false") + "}");
  else
    printer.put(written ? kPictureWritten : kPictureWriteError);
  return written;
}

// One file's findings, summary and picture; false when it has an error or a
// warning counted, or its picture is not on disk.
bool checkOne(const std::string& name, const CheckOptions& options, const WorkPlan& plan,
              FindingPrinter& printer, Progress* progress) {
  const fs::path file = fs::u8path(name);
  printer.startFile(name, file, rereadable(file));
  FileReport report = checkFile(name, plan, options, &printer, progress);
  report.findings.flush();
  printer.printMore(report.findings);
  // The mistake the findings come from, read again for: only a regular file
  // can be.
  if (report.rereadable && showsStructure(report.findings)) {
    const Findings helps =
        findHelps(file, report, plan, progress,
                  progress != nullptr ? textChecking(printable(name)) : std::string());
    std::vector<Finding> shown;
    for (const Finding& help : helps.shown())
      if (!options.shown.ignores(help.kind)) shown.push_back(help);
    printer.print(shown);
  }
  const bool noPicture = options.picture && report.findings.anyError();
  const bool noteNoPicture = noPicture && !options.shown.ignores(Kind::kPicture);
  const Finding note{Kind::kPicture, false, 0, textNoPicture()};
  // As JSON the note is one of the findings; as text it comes last.
  if (noteNoPicture && printer.format() == FindingFormat::kJson) printer.print({note});
  printer.endFindings();
  printSummary(printer, report, options);
  if (noteNoPicture && printer.format() == FindingFormat::kText) printer.print({note});
  bool clean = report.findings.errors() == 0 && report.findings.warnings() == 0;
  if (options.picture && !noPicture && !savePicture(name, report, printer)) clean = false;
  printer.endFile();
  return clean;
}

}  // namespace

int checkFiles(const std::vector<std::string>& names, const CheckOptions& options,
               FindingFormat format, const WorkPlan& plan, std::ostream& out,
               Progress* progress) {
  int status = 0;
  try {
    FindingPrinter printer(format, out);
    printer.begin();
    for (const std::string& name : names)
      if (!checkOne(name, options, plan, printer, progress)) status = 1;
    printer.end();
  } catch (const std::bad_alloc&) {
    out << kMemAllocError;
    status = 1;
  }
  out.flush();
  return status;
}

int checkFiles(const std::vector<std::string>& names, bool picture, const WorkPlan& plan,
               std::ostream& out, Progress* progress) {
  CheckOptions options;
  options.picture = picture;
  return checkFiles(names, options, FindingFormat::kText, plan, out, progress);
}
