// One matrix file through the whole load, table and picture grid. The
// sanitizers catch any access outside the arrays; this checks what they cannot
// see: the object's promises after a load, the table's size against its bound
// from n and nnz, bounded console output, that a refused file leaves no table
// rows, and that every grid pixel has a class its place allows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "matrix/lower_matrix.h"
#include "report/picture.h"
#include "support/fatal_stop_throw.h"

namespace fs = std::filesystem;

namespace {

// A machine with little memory: larger array requests fail as they would on
// one, through the loader's own allocation-failure path, and the fuzzer
// never waits on gigabytes being zero-filled.
constexpr std::size_t kMemoryForArrays = std::size_t{16} << 20;

[[noreturn]] void finding(const char* what, std::uint64_t a = 0, std::uint64_t b = 0) {
  std::fprintf(stderr, "load_table: %s (%llu, %llu)\n", what,
               static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
  std::abort();
}

// Counts what the run writes to the console, line by line.
class LineCounter : public std::streambuf {
 public:
  std::uint64_t lines = 0;

 protected:
  int_type overflow(int_type c) override {
    if (c == '\n') ++lines;
    return traits_type::not_eof(c);
  }
};

std::string readAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void checkLoaded(const LowerMatrix& ob) {
  const std::uint64_t n = ob.n, nnz = ob.nnz;
  if (nnz > n * (n - (n > 0)) / 2) finding("more entries than cells", n, nnz);
  if (ob.rowStart[0] != 0 || static_cast<std::uint64_t>(ob.rowStart[n + 1]) != nnz)
    finding("row start ends wrong", n, nnz);
  for (std::uint64_t i = 1; i <= n; ++i) {
    if (ob.rowStart[i] < 0 || ob.rowStart[i] > ob.rowStart[i + 1])
      finding("row starts out of order", i, nnz);
  }
  for (std::uint64_t k = 0; k < nnz; ++k) {
    if (ob.offCol[k] < 0 || static_cast<std::uint64_t>(ob.offCol[k]) > n)
      finding("column out of range", k, n);
  }
}

// True when every row's columns ascend strictly below the diagonal: then the
// table is exactly the full triangle.
bool wellFormed(const LowerMatrix& ob) {
  for (std::uint64_t i = 1; i <= ob.n; ++i) {
    std::int64_t last = 0;
    for (std::int64_t k = ob.rowStart[i]; k < ob.rowStart[i + 1]; ++k) {
      if (ob.offCol[k] <= last || static_cast<std::uint64_t>(ob.offCol[k]) >= i)
        return false;
      last = ob.offCol[k];
    }
  }
  return true;
}

void checkTable(const std::string& table, std::uint64_t n, std::uint64_t nnz,
                bool triangle) {
  // Header, n rows, the closing text. A row holds its number, at most n cells
  // per stored entry (blank cells up to its column, then the value) and at
  // most n for the blanks and the diagonal after them.
  const std::uint64_t header = 10 * (n + 1) + 1, closing = 33;
  const std::uint64_t bound = header + 11 * n + 10 * n * (nnz + n) + closing;
  const std::uint64_t full = header + 11 * n + 5 * n * (n + 1) + closing;
  if (table.size() > bound) finding("table over its bound", table.size(), bound);
  if (triangle && table.size() != full)
    finding("triangle table size", table.size(), full);
  std::uint64_t lines = 0;
  for (char c : table) lines += c == '\n';
  if (lines != n + 5) finding("table line count", lines, n + 5);
  const std::string end = "\n\n\n close the window to continue\n";
  if (table.size() < end.size() ||
      table.compare(table.size() - end.size(), end.size(), end))
    finding("closing text missing", table.size());
}

// A diagonal pixel always stands for a stored value; elsewhere a pixel with
// nothing stored shows the side of the diagonal it lies on.
void checkPicture(const LowerMatrix& ob, const WorkPlan& plan) {
  PictureGrid grid(ob.n);
  classifyCells(ob, grid, plan);
  const PictureShape& shape = grid.shape();
  for (std::uint32_t p = 0; p < shape.side; ++p) {
    for (std::uint32_t q = 0; q < shape.side; ++q) {
      const std::uint8_t c = grid.pixels()[std::size_t{p} * shape.side + q];
      if (c >= kPictureClasses) finding("pixel without a class", p, q);
      if (ob.n > 0 && p == q && c > kDiagonal) finding("diagonal pixel not stored", p, c);
      if ((p < q && c == kEmptyBelow) || (p > q && c == kAbove))
        finding("pixel on the wrong side of the diagonal", p, q);
    }
  }
}

}  // namespace

void* operator new[](std::size_t size) {
  if (size > kMemoryForArrays) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (size > kMemoryForArrays) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every input is one run in a working directory of its own.
  static fs::path dir =
      fs::temp_directory_path() / ("tritable-fuzz-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file("filematr.dat", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::remove("output.txt");

  LineCounter console;
  std::streambuf* const previous = std::cout.rdbuf(&console);
  bool refused = false;
  std::uint64_t n = 0, nnz = 0;
  bool triangle = false;
  try {
    // All on this thread: the pair_reader target holds the threads to it.
    const WorkPlan plan;
    LowerMatrix ob(plan);
    checkLoaded(ob);
    n = ob.n;
    nnz = ob.nnz;
    triangle = wellFormed(ob);
    ob.writeTable();
    checkPicture(ob, plan);
  } catch (const FatalStop&) {
    refused = true;
  }
  std::cout.rdbuf(previous);

  const std::string table = readAll("output.txt");
  if (refused) {
    if (!table.empty()) finding("refused file wrote table rows", table.size());
    return 0;
  }
  // One zero report at most per stored value.
  if (console.lines > n + nnz) finding("console over its bound", console.lines, n + nnz);
  checkTable(table, n, nnz, triangle);
  return 0;
}
