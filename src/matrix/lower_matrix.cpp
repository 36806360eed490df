#include "matrix/lower_matrix.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>

#include "matrix/fatal_stop.h"
#include "matrix/load_rules.h"
#include "matrix/pair_reader.h"
#include "platform/output_file.h"
#include "platform/progress.h"
#include "platform/same_file.h"
#include "platform/text_mode.h"
#include "texts/texts.h"

namespace {

template <typename T>
T* allocate(std::uint64_t count) {
  if (!arrayFits<T>(count)) throw std::bad_alloc();
  return new T[static_cast<std::size_t>(count)];
}

bool isDirectory(const char* name) {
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

}  // namespace

LowerMatrix::LowerMatrix(const WorkPlan& plan, Progress* progress)
    : plan_(plan), progress_(progress) {
  // A fatal stop that hands control back (tests, fuzzing) must not leak.
  try {
    std::snprintf(fileName, sizeof fileName, "%s", kMatrixFileName);
    inFile.open(fileName, std::ios_base::in | textFileMode());
    // Some systems open a directory for reading; it holds no matrix.
    if (!inFile.is_open() || isDirectory(fileName)) fatalStop(kMatrixOpenError);
    // Opening the table empties it, so it must not be the matrix file under
    // another name.
    if (sameFile(fileName, kTableFileName)) fatalStop(kTableOpenError);
    // Held for this run before it is emptied: a second run in the same
    // folder is refused instead of writing into this one's table.
    OutputOpen table;
    table.empty = true;
    if (!openOutput(outFile, kTableFileName, textFileMode(), table))
      fatalStop(kTableOpenError);

    const ProgressStage reading(progress_, kReadingMatrix, bytesAfter(fileName, 0));
    numbers.watch(progress_);
    numbers.skipByteOrderMark();
    numbers >> n;
    if (!inFile.good()) fatalStop(kReadDataError);

    // The refusal that allocate() would make comes first; then a file too
    // short for its order is refused before its arrays take any memory.
    if (!orderFits(n)) fatalStop(kMemAllocError);
    if (!roomForOrder(bytesAfter(fileName, numbers.consumed()), n))
      fatalStop(kReadDataError);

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

    if (!readEntries()) fatalStop(kReadDataError);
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
  // Reading stops at the first number that fails: those after it could not
  // be read either, and the rest of the array is never looked at.
  for (std::uint64_t i = 1; i <= n && inFile.good(); ++i) numbers >> diag[i];
  if (!inFile.good()) return false;

  // The last row start may be the file's last character: end-of-file alone is
  // no error, a failed extraction is.
  for (std::uint64_t i = 1; i <= std::uint64_t{n} + 1 && !inFile.fail(); ++i)
    numbers >> rowStart[i];
  if (inFile.fail()) return false;
  // Checked before the entry arrays exist: a file that lost a number could
  // otherwise claim half a billion entries and write gigabytes of table.
  if (!rowStartsFit()) return false;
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
  readPairs(numbers, offVal, offCol, nnz, plan_);
  if (inFile.fail()) return false;
  if (!columnsFit()) return false;

  inFile.clear();
  return true;
}

bool LowerMatrix::rowStartsFit() const {
  return entryCountFits(rowStart[n + 1], n) &&
         firstRowStartFault(rowStart, n).fault == RowStartFault::kNone;
}

bool LowerMatrix::columnsFit() const {
  for (std::uint32_t k = 0; k < nnz; ++k) {
    if (!columnFits(offCol[k], n)) return false;
  }
  return true;
}
