#include "convert/convert.h"

#include <fstream>
#include <memory>
#include <new>
#include <system_error>

#include "check/check_texts.h"
#include "check/file_check.h"
#include "check/findings.h"
#include "convert/market_header.h"
#include "convert/market_reader.h"
#include "convert/market_writer.h"
#include "convert/matrix_file_writer.h"
#include "convert/text_out.h"
#include "platform/replacing_file.h"
#include "platform/same_file.h"
#include "texts/texts.h"
#include "work/work_crew.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBlock = 1 << 20;

// Whether a call into the file system failed; memory that ran out there is
// memory that ran out, whatever else the call was asked.
bool failed(const std::error_code& error) {
  if (error == std::errc::not_enough_memory) throw std::bad_alloc();
  return static_cast<bool>(error);
}

class Conversion {
 public:
  Conversion(const std::string& in, const std::string& out, bool lower,
             const WorkPlan& plan, std::ostream& console)
      : inName_(in),
        outName_(out),
        in_(fs::u8path(in)),
        out_(fs::u8path(out)),
        lower_(lower),
        plan_(plan),
        console_(console),
        crew_(plan.threads > 1 ? plan.threads : 0) {}

  int run();
  ConvertWork work;

 private:
  bool openIn();
  bool openOut();
  bool keepText();
  int fromMarket();
  int fromMatrixFile();
  int refused(const Findings& findings);
  int openError();
  int done(std::string line);

  const std::string inName_, outName_;
  const fs::path in_, out_;
  const bool lower_;
  const WorkPlan& plan_;
  std::ostream& console_;
  WorkCrew crew_;
  std::ifstream input_;  // IN, open from the start
  fs::path target_;      // OUT, or the file a link named OUT leads to
  fs::path reading_;     // the file read: IN, or a copy of IN's text
  ReplacingFile copy_;   // IN's text, when IN cannot be read twice
  OutputText output_;
};

// OUT in its place, then the line that says so, made beforehand: nothing
// after the rename can fail.
int Conversion::done(std::string line) {
  line += '\n';
  output_.replace();
  console_ << line;
  return 0;
}

int Conversion::openError() {
  console_ << outName_ << kOpenErrorEnd;
  return 1;
}

int Conversion::refused(const Findings& findings) {
  printFindings(inName_, reading_, findings, true, console_);
  return 1;
}

// IN as the check would say it cannot be opened; false then.
bool Conversion::openIn() {
  std::error_code error;
  const bool directory = fs::is_directory(in_, error);
  failed(error);
  input_.open(in_, std::ios_base::in | std::ios_base::binary);
  if (input_.is_open() && !directory) return true;
  Findings findings;
  findings.report(Finding{Kind::kOpen, false, 0, textOpen(directory)});
  printFindings(inName_, in_, findings, false, console_);
  return false;
}

// OUT that may be written: not IN under any name, nothing but a regular
// file, its folder there to hold the new one. A link is followed, as a file
// written through it would be.
bool Conversion::openOut() {
  std::error_code error;
  if (sameFile(in_, out_)) return false;
  const fs::file_status status = fs::status(out_, error);
  failed(error);
  const fs::file_status link = fs::symlink_status(out_, error);
  failed(error);
  target_ = out_;
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return false;
    // (MinGW's canonical() says a file is missing when memory ran out.)
    if (fs::is_symlink(link)) target_ = fs::canonical(out_, error);
    if (failed(error)) return false;
  }
  return output_.create(target_, plan_.threads > 1);
}

// A file that cannot be read twice (a pipe, a FIFO, a device), as both ways
// of reading need, is read once into a file beside OUT's, and that is read.
bool Conversion::keepText() {
  std::error_code error;
  const bool regular = fs::is_regular_file(in_, error);
  failed(error);
  if (regular) {
    reading_ = in_;
    input_.close();
    return true;
  }
  if (!copy_.create(target_)) return false;
  std::unique_ptr<char[]> block(new char[kCopyBlock]);
  for (;;) {
    const std::streamsize got = input_.rdbuf()->sgetn(block.get(), kCopyBlock);
    if (got <= 0) break;
    if (!copy_.write(block.get(), static_cast<std::size_t>(got))) throw WriteFailed();
  }
  if (!copy_.close()) throw WriteFailed();
  input_.close();
  reading_ = copy_.path();
  return true;
}

int Conversion::fromMarket() {
  MarketRead read = readMarket(reading_, lower_, plan_, crew_, &output_);
  work.entriesOnCrew = read.entriesOnCrew;
  work.passes = read.passes;
  work.asRead = read.written;
  if (!read.matrix && !read.written) return refused(read.findings);
  work.roundsOnCrew = read.roundsOnCrew;
  if (read.matrix) {
    work.roundsOnCrew += writeMatrixFile(*read.matrix, crew_, plan_, output_);
    read.n = read.matrix->n;
    read.nnz = read.matrix->nnz;
  }
  work.writesOnThread = output_.writesOnThread();
  return done(textConverted(outName_, inName_, read.n, read.nnz, read.zeros, read.pattern,
                            read.diagonalNotGiven, read.leftOut));
}

int Conversion::fromMatrixFile() {
  MarketWriter writer(inName_, crew_, plan_, output_);
  const FileReport report = checkFile(reading_, plan_, false, &writer);
  work.roundsOnCrew = writer.roundsOnCrew();
  work.writesOnThread = output_.writesOnThread();
  // What a run refuses, as the check says it; then what Matrix Market cannot hold.
  if (report.findings.errors() > 0)
    return refused(report.findings.only(Severity::kError));
  if (writer.refusals().errors() > 0) return refused(writer.refusals());
  return done(textConverted(outName_, inName_, report.n,
                            static_cast<std::uint64_t>(report.entries), report.zeros,
                            false, 0, 0));
}

int Conversion::run() {
  if (!openIn()) return 1;
  if (!openOut()) return openError();
  try {
    if (!keepText()) return openError();
    std::ifstream in(reading_, std::ios_base::in | std::ios_base::binary);
    const bool market = isMarketFile(in);
    in.close();
    return market ? fromMarket() : fromMatrixFile();
  } catch (const WriteFailed&) {
    console_ << outName_ << kWriteErrorEnd;
    return 1;
  }
}

}  // namespace

int convertFile(const std::string& in, const std::string& out, bool lower,
                const WorkPlan& plan, std::ostream& console, ConvertWork* work) {
  int status = 1;
  try {
    Conversion conversion(in, out, lower, plan, console);
    status = conversion.run();
    if (work != nullptr) *work = conversion.work;
  } catch (const std::bad_alloc&) {
    console << kMemAllocError;
    status = 1;
  }
  console.flush();
  return status;
}
