// The comparison for the benchmarks: the same run as the program, loaded with
// plain stream extraction and written with stream manipulators, one number at
// a time. It keeps the program's checks and messages but shows no viewer and
// holds no console.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <new>

namespace {

const char kReadDataError[] = "filematr.dat: read data error\n";
const char kZeroError[] = " = 0.0 - error!!!!!!!!!!!!!!!!\n";

[[noreturn]] void stop(const char* message) {
  std::cout << message << std::flush;
  std::exit(1);
}

template <typename T>
T* allocateZeroed(std::uint64_t count) {
  // The byte count must fit in 32 bits: at most 536870911 doubles. The product is formed in 64
  // bits, so it cannot wrap before the test.
  if (count * sizeof(T) > 0xFFFFFFFFu) stop("mem_alloc_err\n");
  T* array = new (std::nothrow) T[static_cast<std::size_t>(count)];
  if (array == nullptr) stop("mem_alloc_err\n");
  std::memset(array, 0, static_cast<std::size_t>(count * sizeof(T)));
  return array;
}

// load() must come before writeTable(). Rows and the diagonal count from 1, stored entries from 0;
// row i holds entries rowStart[i] up to but not including rowStart[i + 1]. There is no destructor,
// so main() frees the arrays.
struct Matrix {
  std::ifstream inFile;
  std::ofstream outFile;
  std::uint32_t n = 0, nnz = 0;
  double* diag = nullptr;
  double* offVal = nullptr;
  std::int32_t* rowStart = nullptr;
  std::int32_t* offCol = nullptr;

  // Skipping white space first means that reaching the end here sets only the end-of-file state,
  // not failure, so load() can tell a file that stops early from a malformed number.
  bool moreInput() {
    if (!inFile.good()) return false;
    inFile >> std::ws;
    return inFile.good();
  }

  void load() {
    inFile.open("filematr.dat");
    if (!inFile.is_open()) stop("filematr.dat: open file error\n");
    outFile.open("output.txt");
    if (!outFile.is_open()) stop("output.txt: open file error\n");
    inFile >> n;
    if (!inFile.good()) stop(kReadDataError);
    diag = allocateZeroed<double>(std::uint64_t{n} + 1);
    rowStart = allocateZeroed<std::int32_t>(std::uint64_t{n} + 2);
    for (std::uint64_t i = 1; i <= n; ++i) inFile >> diag[i];
    // Something must follow the last diagonal value, so reaching the end of the file is refused
    // here; after the row starts only a failed read is.
    if (!inFile.good()) stop(kReadDataError);
    for (std::uint64_t i = 1; i <= std::uint64_t{n} + 1; ++i) inFile >> rowStart[i];
    if (inFile.fail()) stop(kReadDataError);
    // The last row start is the entry count, at most the cells below the diagonal: 6 for n = 4.
    const std::int64_t end = rowStart[n + 1];
    if (end < 0 || end > std::int64_t{n} * (std::int64_t{n} - 1) / 2)
      stop(kReadDataError);
    // Ordered starts within 0 to end keep writeTable() inside the entry arrays.
    for (std::uint64_t i = 1; i <= n; ++i)
      if (rowStart[i] < 0 || rowStart[i] > end || rowStart[i] > rowStart[i + 1])
        stop(kReadDataError);
    nnz = static_cast<std::uint32_t>(end);
    offVal = allocateZeroed<double>(std::uint64_t{nnz} + 1);
    offCol = allocateZeroed<std::int32_t>(std::uint64_t{nnz} + 1);
    // Pairs missing at the end of the file keep the zeros of the allocation.
    for (std::uint32_t k = 0; k < nnz && moreInput(); ++k) {
      inFile >> offVal[k];
      if (moreInput()) inFile >> offCol[k];
    }
    if (inFile.fail()) stop(kReadDataError);
    for (std::uint32_t k = 0; k < nnz; ++k)
      if (offCol[k] < 0 || static_cast<std::uint32_t>(offCol[k]) > n)
        stop(kReadDataError);
    inFile.clear();
  }

  void writeTable() {
    for (std::uint64_t k = 0; k <= n; ++k) outFile << std::setw(10) << k;
    outFile << std::endl;
    outFile << std::setprecision(1) << std::scientific;
    for (std::uint32_t i = 1; i <= n; ++i) {
      outFile << std::nouppercase << std::setw(10) << i;
      // The next column to fill. In row 5 with entries in columns 2 and 4, columns 1 and 3 are
      // written as blanks and pos ends at 5, where the diagonal goes.
      std::uint32_t pos = 1;
      for (std::int32_t k = rowStart[i]; k < rowStart[i + 1]; ++k) {
        const auto j = static_cast<std::uint32_t>(offCol[k]);
        const double v = offVal[k];
        if (v == 0.0) std::cout << "/nA" << i << ',' << j << kZeroError;
        for (; pos < j; ++pos) outFile << "          ";
        outFile << std::setw(10) << v;
        pos = j + 1;
      }
      for (; pos < i; ++pos) outFile << "          ";
      if (diag[i] == 0.0) std::cout << "/nD" << i << ',' << i << kZeroError;
      // The diagonal's exponent is written with E; the flag stays on the stream, so each row start
      // turns it off again.
      outFile << std::uppercase << std::setw(10) << diag[i] << std::endl;
    }
    outFile << "\n\n\n close the window to continue\n";
    outFile.close();
  }
};

}  // namespace

int main() {
  Matrix ob;
  ob.load();
  ob.writeTable();
  std::cout << "results are output.txt\n";
  delete[] ob.diag;
  delete[] ob.rowStart;
  delete[] ob.offVal;
  delete[] ob.offCol;
  return 0;
}
