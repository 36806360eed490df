// One matrix file through the whole load, table and picture grid, and through
// the check. The sanitizers catch any access outside the arrays; this checks
// what they cannot see: the object's promises after a load, the table's size
// against its bound from n and nnz, bounded console output, that a refused
// file leaves no table rows, that every grid pixel has a class its place
// allows; and that the check errs exactly where the run refuses, its first
// error saying which refusal, with the run's count of stored zeros and the
// run's picture for a file the run loads, in a bounded number of lines; and
// that a help is given only where its change makes the file clean.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/file_check.h"
#include "matrix/load_rules.h"
#include "matrix/lower_matrix.h"
#include "report/picture.h"
#include "support/fatal_stop_throw.h"
#include "support/mistake_change.h"
#include "support/refusals.h"
#include "support/strings.h"
#include "support/texts.h"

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
  const std::uint64_t header = 10 * (n + 1) + 1, closing = sizeof kClosingText - 1;
  const std::uint64_t bound = header + 11 * n + 10 * n * (nnz + n) + closing;
  const std::uint64_t full = header + 11 * n + 5 * n * (n + 1) + closing;
  if (table.size() > bound) finding("table over its bound", table.size(), bound);
  if (triangle && table.size() != full)
    finding("triangle table size", table.size(), full);
  std::uint64_t lines = 0;
  for (char c : table) lines += c == '\n';
  if (lines != n + 5) finding("table line count", lines, n + 5);
  if (!endsWith(table, kClosingText)) finding("closing text missing", table.size());
}

// A diagonal pixel always stands for a stored value; elsewhere a pixel with
// nothing stored shows the side of the diagonal it lies on.
std::vector<std::uint8_t> checkPicture(const LowerMatrix& ob, const WorkPlan& plan) {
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
  return std::vector<std::uint8_t>(grid.pixels(),
                                   grid.pixels() + std::size_t{shape.side} * shape.side);
}

// What a run made of the file.
struct Run {
  std::string refusal;  // its message, or "" when it loaded the file
  std::uint64_t n = 0, nnz = 0, zeroReports = 0;
  std::vector<std::uint8_t> picture;
};

// The first error of the check, in file order, names the run's refusal.
void checkRefusal(const Findings& findings, const std::string& refusal) {
  const Finding* first = nullptr;
  for (const Finding& f : findings.shown())
    if (severityOf(f.kind) == Severity::kError && (first == nullptr || f.at < first->at))
      first = &f;
  if (first == nullptr) finding("an error and none shown");
  if (refusal != refusalFor(first->kind))
    finding("the check's first error is not the refusal");
}

void checkTheCheck(const Run& run) {
  const FileReport report = checkFile(kMatrixFileName, WorkPlan{}, true);
  const Findings& findings = report.findings;
  // The run's arrays may be refused here for want of memory alone.
  const bool outOfMemory =
      run.refusal == kMemAllocError &&
      static_cast<std::uint64_t>(report.entries + 1) * 8 > kMemoryForArrays;
  if (findings.errors() > 0 && run.refusal.empty())
    finding("an error in a file the run loads");
  if (findings.errors() == 0 && !run.refusal.empty() && !outOfMemory)
    finding("no error in a file the run refuses");
  if (findings.errors() > 0) {
    checkRefusal(findings, run.refusal);
    return;
  }
  if (!run.refusal.empty()) return;
  if (report.n != run.n || static_cast<std::uint64_t>(report.entries) != run.nnz)
    finding("the check's order or entry count", report.n, run.n);
  // Pairs the file does not hold read as zeros, which the run reports too.
  if (report.zeros != run.zeroReports)
    finding("the check's stored zeros are not the run's", report.zeros, run.zeroReports);
  const std::size_t side = report.picture->shape().side;
  if (!std::equal(run.picture.begin(), run.picture.end(), report.picture->pixels(),
                  report.picture->pixels() + side * side))
    finding("the check's picture is not the run's");
}

// What the check prints is bounded: at most kShown findings of each kind and
// a note for the rest, two summary lines, the picture's line.
void checkCheckOutput(const std::string& console) {
  const std::uint64_t lines =
      static_cast<std::uint64_t>(std::count(console.begin(), console.end(), '\n'));
  const std::uint64_t kinds = static_cast<std::uint64_t>(Kind::kKinds);
  if (lines > kinds * (Findings::kShown + 1) + 3)
    finding("the check's output over its bound", lines);
}

// A help is right only when the file, read by the stream library as the help
// says it is and changed as it says, has no error and none of the warnings
// of the file's structure.
void checkHelps(const std::string& text, const std::string& console) {
  for (const std::string& kind : helpKinds(console)) {
    const std::optional<std::string> mended = changedText(text, kind);
    if (!mended) finding("a help for a file that does not read as it says");
    {
      std::ofstream file("mended.dat", std::ios::binary | std::ios::trunc);
      file << *mended;
    }
    const Findings findings = checkFile("mended.dat", WorkPlan{}, false).findings;
    std::uint64_t structural = findings.errors();
    for (const Kind warning :
         {Kind::kMissingPairs, Kind::kColumnZero, Kind::kUpper, Kind::kUnsorted,
          Kind::kDuplicate, Kind::kFirstRowStart, Kind::kTrailing})
      structural += findings.countOf(warning);
    if (structural > 0) finding("a help whose change does not mend the file", structural);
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
  Run run;
  bool triangle = false;
  try {
    // All on this thread: the pair_reader target holds the threads to it.
    const WorkPlan plan;
    LowerMatrix ob(plan);
    checkLoaded(ob);
    run.n = ob.n;
    run.nnz = ob.nnz;
    triangle = wellFormed(ob);
    ob.writeTable();
    run.zeroReports = console.lines;
    run.picture = checkPicture(ob, plan);
  } catch (const FatalStop& stop) {
    run.refusal = stop.message;
  }
  std::cout.rdbuf(previous);

  checkTheCheck(run);
  std::ostringstream checked;
  checkFiles({kMatrixFileName}, false, WorkPlan{}, checked);
  checkCheckOutput(checked.str());
  checkHelps(std::string(reinterpret_cast<const char*>(data), size), checked.str());
  const std::string table = readAll("output.txt");
  if (!run.refusal.empty()) {
    if (!table.empty()) finding("refused file wrote table rows", table.size());
    return 0;
  }
  // One zero report at most per stored value.
  if (console.lines > run.n + run.nnz)
    finding("console over its bound", console.lines, run.n + run.nnz);
  checkTable(table, run.n, run.nnz, triangle);
  return 0;
}
