#include "app/run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <locale>
#include <new>
#include <sstream>
#include <string>

#include "check/check_files.h"
#include "check/check_texts.h"
#include "convert/convert.h"
#include "matrix/lower_matrix.h"
#include "platform/hold_console.h"
#include "platform/same_file.h"
#include "report/write_picture.h"
#include "texts/printable.h"
#include "texts/texts.h"

namespace {

// A command line the program does not take: nothing is opened.
int usageError(const std::string& message) {
  std::cout << kUsageErrorStart << message << '\n' << kTryHelp << std::flush;
  return 2;
}

// A console that could not take every line has lost what the run had to say
// (its zero reports above all): the run cannot claim success, though nothing
// can tell why.
int toldOrFailed(int status) {
  std::cout.flush();
  return std::cout.fail() ? 1 : status;
}

// `text` in quotes, as printable as a file's name is.
std::string quoted(const std::string& text) { return "'" + printable(text) + "'"; }

// T of --tiny: a number as the matrix file writes one, all of the text,
// above 0 and finite.
bool readTiny(const std::string& text, double& tiny) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> tiny;
  return !in.fail() && in.peek() == std::char_traits<char>::eof() && tiny > 0.0 &&
         std::isfinite(tiny);
}

// What the check's own options ask for; an empty text, or the usage error.
std::string checkOptions(const Options& options, CheckOptions& check,
                         FindingFormat& format) {
  check.picture = options.picture;
  check.shown.all = options.all;
  if (options.valueMissing == "--ignore") return kIgnoreTakes;
  if (options.valueMissing == "--tiny") return kTinyTakes;
  if (options.valueMissing == "--format") return kFormatTakes;
  for (const std::string& list : options.ignore) {
    std::size_t from = 0;
    for (;;) {
      const std::size_t comma = std::min(list.find(',', from), list.size());
      const std::string name = list.substr(from, comma - from);
      Kind kind = Kind::kOpen;
      if (!kindNamed(name, kind)) return kUnknownKind + quoted(name);
      check.shown.ignored[static_cast<std::size_t>(kind)] = true;
      if (comma == list.size()) break;
      from = comma + 1;
    }
  }
  if (options.tiny && !readTiny(*options.tiny, check.tiny))
    return std::string(kTinyTakes) + ", not " + quoted(*options.tiny);
  format = FindingFormat::kText;
  if (options.format && *options.format == "json")
    format = FindingFormat::kJson;
  else if (options.format && *options.format != "text")
    return std::string(kFormatTakes) + ", not " + quoted(*options.format);
  return std::string();
}

int check(const Options& options, const CheckOptions& check, FindingFormat format,
          const WorkPlan& plan, Progress& progress) {
  if (options.picture && options.files.size() > 1) return usageError(kPictureOfOneFile);
  const std::vector<std::string> files =
      options.files.empty() ? std::vector<std::string>{kMatrixFileName} : options.files;
  return toldOrFailed(checkFiles(files, check, format, plan, std::cout, &progress));
}

// What is wrong with --input on a command line that gives it, if anything. A
// name that fileName cannot hold is refused, never cut: its start would
// name another file.
std::string inputFault(const Options& options) {
  if (options.check || options.convert) return kInputAlone;
  if (options.inputs.size() > 1) return kInputOnce;
  const std::string& file = options.inputs.front();
  if (file.empty()) return kInputTakesAFile;
  constexpr std::size_t kLongest = sizeof LowerMatrix::fileName - 1;
  if (file.size() > kLongest)
    return kInputNameTooLong + std::to_string(kLongest) + kInputNameEnd;
  return std::string();
}

// The run, of FILE or "filematr.dat". FILE that is "output.png" under another
// name is refused as the picture refuses it (writePictureFile), but before
// the table is emptied; of "filematr.dat" the picture alone says so, once
// the table is written.
int run(const Options& options, const WorkPlan& plan, Progress& progress) {
  const bool named = !options.inputs.empty();
  const char* file = named ? options.inputs.front().c_str() : kMatrixFileName;
  if (named && options.picture &&
      sameFile(std::filesystem::u8path(file), kPictureFileName))
    return stopRun(kPictureWriteError);
  LowerMatrix ob(plan, &progress, file);
  if (const int status = writeResults(ob, options, plan)) return status;
  ob.showTable();
  std::cout << kResults;
  return toldOrFailed(0);
}

int convert(const Options& options, const WorkPlan& plan) {
  if (options.check || options.picture) return usageError(kConvertAlone);
  if (options.files.size() != 2) return usageError(kConvertTakesTwoFiles);
  return toldOrFailed(
      convertFile(options.files[0], options.files[1], options.lower, plan, std::cout));
}

}  // namespace

int stopRun(const char* message) {
  std::cout << message << std::flush;
  holdConsole();
  return 1;
}

int writeResults(LowerMatrix& ob, const Options& options, const WorkPlan& plan) {
  try {
    ob.writeTable();
    // A failed write sets badbit, a failed close (the last buffer not flushed)
    // failbit: either way the table on disk is incomplete, so it is not shown
    // and the run does not report success.
    if (ob.outFile.fail()) return stopRun(kTableWriteError);
    if (options.picture) {
      if (!writePicture(ob, plan)) return stopRun(kPictureWriteError);
      std::cout << kPictureWritten;
    }
  } catch (const std::bad_alloc& xx) {
    // Memory ran out for the table's text or the picture.
    return stopRun(kMemAllocError);
  }
  return 0;
}

int runTritable(const Options& options, const WorkPlan& plan,
                const ProgressPlan& progressPlan) {
  if (!options.unknown.empty())
    return usageError(std::string(kUnknownOption) + "'" + options.unknown + "'");
  if (options.inputWithoutFile) return usageError(kInputTakesAFile);
  // The check's own options, as unknown without it.
  if (!options.checkOnly.empty() && !options.check)
    return usageError(std::string(kUnknownOption) + "'" + options.checkOnly + "'");
  CheckOptions checking;
  FindingFormat format = FindingFormat::kText;
  const std::string wrong = checkOptions(options, checking, format);
  if (!wrong.empty()) return usageError(wrong);
  if (options.help) {
    std::cout << kUsage;
    return toldOrFailed(0);
  }
  if (options.version) {
    std::cout << "tritable " TRITABLE_VERSION "\n";
    return toldOrFailed(0);
  }

  if (!options.inputs.empty()) {
    const std::string fault = inputFault(options);
    if (!fault.empty()) return usageError(fault);
  }
  if (options.convert) return convert(options, plan);
  if (options.lower) return usageError(kLowerWithConvert);
  Progress progress(StatusConsole::ofStandardError(), std::cout, progressPlan);
  if (options.check) return check(options, checking, format, plan, progress);
  return run(options, plan, progress);
}
