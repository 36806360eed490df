#include "app/run.h"

#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "check/check_files.h"
#include "convert/convert.h"
#include "matrix/lower_matrix.h"
#include "platform/hold_console.h"
#include "platform/same_file.h"
#include "report/write_picture.h"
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

int check(const Options& options, const WorkPlan& plan, Progress& progress) {
  if (options.picture && options.files.size() > 1) return usageError(kPictureOfOneFile);
  const std::vector<std::string> files =
      options.files.empty() ? std::vector<std::string>{kMatrixFileName} : options.files;
  return toldOrFailed(checkFiles(files, options.picture, plan, std::cout, &progress));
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
  if (options.check) return check(options, plan, progress);
  return run(options, plan, progress);
}
