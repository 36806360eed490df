// Any bytes through tritable --convert, one thread and several: a conversion
// or findings, never a crash. The first byte chooses --lower and the threads'
// pieces; the rest is IN. What the two give must be the same, to the byte;
// a file refused leaves nothing behind; OUT is a file that the check finds
// clean but for stored zeros, whichever way it went, and that converts back:
// a matrix file to the same matrix file, each row in column order, as the run
// loads it; Matrix Market to a matrix file that is its own conversion's
// fixed point.
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include "check/file_check.h"
#include "convert/convert.h"
#include "convert/market_header.h"
#include "convert/market_reader.h"
#include "convert/matrix_file_writer.h"
#include "convert/text_out.h"
#include "support/files.h"
#include "support/loaded_matrix.h"
#include "support/pair_outcome.h"
#include "support/strings.h"
#include "work/work_crew.h"

namespace {

// A machine with little memory: larger requests of a conversion fail as they
// would on one, and the fuzzer never waits on gigabytes being filled.
constexpr std::size_t kMemory = std::size_t{16} << 20;
std::atomic<bool> converting{false};

[[noreturn]] void finding(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "convert: %s\n%s\n", what, detail.c_str());
  std::abort();
}

struct Converted {
  int status = -1;
  std::string console;
};

Converted convert(const std::string& in, const std::string& out, bool lower,
                  const WorkPlan& plan) {
  std::ostringstream console;
  converting = true;
  Converted converted;
  converted.status = convertFile(in, out, lower, plan, console);
  converting = false;
  converted.console = console.str();
  return converted;
}

// Only stored zeros, and no error, in what the check says of `name`.
void expectClean(const std::string& name) {
  const FileReport report = checkFile(name, WorkPlan{}, false);
  if (report.findings.errors() > 0 ||
      report.findings.warnings() != report.findings.countOf(Kind::kZero))
    finding("the check finds more than stored zeros in OUT", readBytes(name));
}

// Text kept in memory.
class StringOut final : public TextOut {
 public:
  void write(const char* data, std::size_t size) override { text.append(data, size); }
  void writePieces(const std::vector<TextPiece>& pieces) override {
    for (const TextPiece& piece : pieces) text.append(piece.data, piece.size);
  }
  bool waitPieces() override { return true; }
  std::string text;
};

std::string findingsText(const Findings& findings) {
  std::string text;
  for (const Finding& f : findings.shown())
    text += std::to_string(static_cast<int>(f.kind)) + " " + std::to_string(f.at) + " " +
            f.text + "\n";
  return text;
}

// A Matrix Market file written as it is read, when it can be, is the one its
// arrays give, or is refused with the same findings.
void expectTheArraysMatrix(bool lower, const WorkPlan& plan) {
  std::ifstream in("in", std::ios_base::binary);
  if (!isMarketFile(in)) return;
  in.close();
  WorkCrew crew(plan.threads > 1 ? plan.threads : 0);
  StringOut streamed, fromArrays;
  converting = true;
  try {
    const MarketRead asRead = readMarket("in", lower, plan, crew, &streamed);
    const MarketRead arrays = readMarket("in", lower, plan, crew);
    if (arrays.matrix) writeMatrixFile(*arrays.matrix, crew, plan, fromArrays);
    converting = false;
    if (asRead.matrix && asRead.written)
      finding("a matrix read both as it was written and into arrays, or neither");
    const bool written = asRead.written || asRead.matrix;
    if (written != arrays.matrix.has_value() ||
        findingsText(asRead.findings) != findingsText(arrays.findings))
      finding("written as read, not as its arrays give",
              findingsText(asRead.findings) + "\n" + findingsText(arrays.findings));
    if (asRead.written && streamed.text != fromArrays.text)
      finding("the matrix written as read is not its arrays'", streamed.text);
  } catch (const std::bad_alloc&) {
    converting = false;
  }
}

bool onlyThese(std::initializer_list<const char*> names) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    (void)entry;
    ++count;
  }
  for (const char* name : names)
    if (!fs::exists(name)) return false;
  return count == names.size();
}

void* allocate(std::size_t size) {
  if (converting && size > kMemory) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every input is converted in a working directory of its own.
  static fs::path dir =
      fs::temp_directory_path() / ("tritable-convert-fuzz-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  const bool lower = (data[0] & 1) != 0;
  WorkPlan threads = pairPlan(2 + data[0] / 2 % 5, 1 + data[0] / 16 % 64, 7);
  threads.writeShare = 1 + data[0] / 4 % 5;
  // Matrix Market batches of 1 to 256 bytes, so that the seams between
  // batches and between the threads' shares of them (four a thread) fall
  // everywhere in small files, within lines and at their ends.
  threads.marketBatch = 1 + (data[0] * 31u + size) % 256;
  writeText("in", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  // The same OUT for both, in turn, so that their lines are the same too.
  const Converted alone = convert("in", "out", lower, WorkPlan{});
  const std::string written = readBytes("out");
  if (alone.status == 0) fs::rename("out", "alone");
  const Converted shared = convert("in", "out", lower, threads);
  if (alone.status != shared.status || shared.console != alone.console ||
      readBytes("out") != written)
    finding("one thread and several differ", alone.console + "\n" + shared.console);
  expectTheArraysMatrix(lower, threads);
  if (alone.status != 0) {
    if (alone.status != 1 || alone.console.empty()) finding("a refusal without findings");
    if (!onlyThese({"in"})) finding("a refused conversion left a file behind");
    return 0;
  }
  if (!onlyThese({"in", "alone", "out"})) finding("a conversion left a file behind");
  const bool fromMarket = !startsWith(readBytes("alone"), "%%MatrixMarket");
  if (fromMarket) {
    // A matrix file: clean, and converted back and forth it is itself.
    expectClean("alone");
    if (convert("alone", "market", false, WorkPlan{}).status != 0 ||
        convert("market", "again", false, WorkPlan{}).status != 0 ||
        readBytes("again") != readBytes("alone"))
      finding("a converted matrix file is not its own conversion's fixed point",
              readBytes("alone"));
    return 0;
  }
  // Matrix Market from a matrix file: back, it is the matrix the run loads.
  const Converted back = convert("alone", "back", false, WorkPlan{});
  if (back.status != 0) finding("our Matrix Market does not convert back", back.console);
  expectClean("back");
  const LoadedMatrix loaded = loadMatrix("in");
  if (!loaded.refusal.empty()) finding("a file the run refuses was converted");
  if (!(loadMatrix("back") == inColumnOrder(loaded)))
    finding("the matrix converted back is not the matrix the run loads");
  return 0;
}
