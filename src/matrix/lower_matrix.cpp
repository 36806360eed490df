#include "matrix/lower_matrix.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "matrix/fatal_stop.h"
#include "matrix/load_rules.h"
#include "matrix/matrix_sink.h"
#include "matrix/matrix_walk.h"
#include "platform/output_file.h"
#include "platform/progress.h"
#include "platform/same_file.h"
#include "platform/text_mode.h"
#include "texts/printable.h"
#include "texts/texts.h"

namespace {

template <typename T>
T* allocate(std::uint64_t count) {
  if (!arrayFits<T>(count)) throw std::bad_alloc();
  return new T[static_cast<std::size_t>(count)];
}

namespace fs = std::filesystem;

bool isDirectory(const fs::path& name) {
  std::error_code error;
  return std::filesystem::is_directory(name, error);
}

template <typename T>
void releaseArray(T*& array) {
  if (array != nullptr) {
    delete[] array;
    array = nullptr;
  }
}

// The loader's sink: what the walk reads goes into the matrix's arrays. The
// row starts and the pairs are read into them where they are.
class LoadSink final : public MatrixSink {
 public:
  explicit LoadSink(LowerMatrix& m) : m_(m) {}
  void order(std::uint32_t n) override { m_.n = n; }
  void diagonal(std::uint32_t i, const ValueRead& value) override {
    m_.diag[i] = value.value;
  }
  void rowStarts(const std::int32_t*) override {}
  void pairs(const PairSpan& pairs) override {
    bool fit = true;
    for (std::uint32_t p = 0; p < pairs.count; ++p)
      fit &= columnFits(pairs.columns[p], m_.n);
    fit_ = fit_ && fit;
  }
  void pairsEnd(std::uint64_t) override {}
  // Whether every column handed over lies in 0..n.
  bool columnsFit() const { return fit_; }

 private:
  LowerMatrix& m_;
  bool fit_ = true;
};

// A message of the matrix file: its name as every line shows a name, then
// `end`. Made only when it is due; memory that runs out for it is the
// memory message.
std::string aboutFile(const char* name, const char* end) { return printable(name) + end; }

// The message of a load that the walk stops: an order whose arrays exceed
// 4 GiB is refused as their allocation would be.
std::string refusalOf(const MatrixWalk::Fault& fault, const char* name) {
  return fault.kind == MatrixWalk::Fault::Kind::kTooLarge
             ? kMemAllocError
             : aboutFile(name, kReadDataErrorEnd);
}

}  // namespace

LowerMatrix::LowerMatrix(const WorkPlan& plan, Progress* progress)
    : LowerMatrix(plan, progress, kMatrixFileName) {}

LowerMatrix::LowerMatrix(const WorkPlan& plan, Progress* progress, const char* file)
    : plan_(plan), progress_(progress) {
  // A fatal stop that hands control back (tests, fuzzing) must not leak.
  try {
    // A name cut to fit would be another file's.
    const int length = std::snprintf(fileName, sizeof fileName, "%s", file);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof fileName)
      fatalStop(aboutFile(file, kOpenErrorEnd).c_str());
    // By its UTF-8 name, as the check opens files: Windows opens it by its
    // wide name.
    const fs::path path = fs::u8path(fileName);
    inFile.open(path, std::ios_base::in | textFileMode());
    // Some systems open a directory for reading; it holds no matrix.
    if (!inFile.is_open() || isDirectory(path))
      fatalStop(aboutFile(fileName, kOpenErrorEnd).c_str());
    // Opening the table empties it, so it must not be the matrix file under
    // another name.
    if (sameFile(path, kTableFileName)) fatalStop(kTableOpenError);
    // Held for this run before it is emptied: a second run in the same
    // folder is refused instead of writing into this one's table.
    OutputOpen table;
    table.empty = true;
    if (!openOutput(outFile, kTableFileName, textFileMode(), table))
      fatalStop(kTableOpenError);

    // No text for a load that shows no progress (tests, fuzzing).
    const ProgressStage reading(
        progress_, progress_ != nullptr ? kReading + printable(fileName) : std::string(),
        bytesAfter(path, 0));
    walk.numbers().watch(progress_);
    // The order, and with it the refusals that come before its arrays take
    // any memory: arrays over 4 GiB, a file too short for its order.
    LoadSink sink(*this);
    if (!walk.order(sink, path)) fatalStop(refusalOf(walk.fault(), fileName).c_str());

    // Not filled beforehand: every element is written as its number is read,
    // so that the memory a file takes grows with what it holds, not with
    // what its order claims (the system gives the pages as they are touched).
    try {
      diag = allocate<double>(std::uint64_t{n} + 1);
      rowStart = allocate<std::int32_t>(std::uint64_t{n} + 2);
    } catch (const std::bad_alloc& xx) {
      fatalStop(kMemAllocError);
    }
    diag[0] = 0.0;
    rowStart[0] = 0;

    if (!readEntries()) fatalStop(aboutFile(fileName, kReadDataErrorEnd).c_str());
  } catch (const std::bad_alloc& xx) {
    // Memory that runs out beside the arrays (a file's buffer, a block of
    // its text) stops the load as theirs does.
    release();
    fatalStop(kMemAllocError);
  } catch (...) {
    release();
    throw;
  }
}

LowerMatrix::~LowerMatrix() {
  inFile.close();
  outFile.close();
  release();
}

void LowerMatrix::release() {
  releaseArray(diag);
  releaseArray(rowStart);
  releaseArray(offVal);
  releaseArray(offCol);
}

bool LowerMatrix::readEntries() {
  LoadSink sink(*this);
  if (!walk.diagonal(sink)) return false;
  // The row starts are found to fit before the entry arrays exist: a file
  // that lost a number could otherwise claim half a billion entries and
  // write gigabytes of table.
  if (!walk.rowStarts(sink, rowStart)) return false;
  nnz = static_cast<std::uint32_t>(rowStart[n + 1]);

  if (!entriesFit(nnz)) fatalStop(kMemAllocError);
  try {
    offVal = allocate<double>(std::uint64_t{nnz} + 1);
    offCol = allocate<std::int32_t>(std::uint64_t{nnz} + 1);
  } catch (const std::bad_alloc& xx) {
    fatalStop(kMemAllocError);
  }
  offVal[nnz] = 0.0;
  offCol[nnz] = 0;

  // Not filled beforehand either: each pair is written as it is read (by the
  // crew that converts its batch, where there is one, which takes the pages
  // side by side), so that a file refused at its first pair takes no memory
  // for the pairs it claims. Pairs may end early only by running out of
  // input; those not held are then 0.0 in column 0. A number that is there
  // but does not convert is an error, also when it ends the file.
  if (!walk.pairs(sink, offVal, offCol)) return false;
  if (!sink.columnsFit()) return false;

  inFile.clear();
  return true;
}
