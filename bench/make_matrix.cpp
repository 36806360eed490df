// Writes a matrix file for the benchmarks to standard output:
//   make_matrix ORDER PER_MILLE [zeros | columns-from-zero]
// ORDER rows; PER_MILLE of the cells below the diagonal are stored (1000:
// every one). Values have 17 significant digits and are never zero, or with
// `zeros` are all 0, the diagonal's too; the same arguments always give the
// same file. `columns-from-zero` writes the same matrix with every column one
// less, as a writer that counts them from 0 does.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

class Output {
 public:
  ~Output() { flush(); }
  void value(double v) {
    room();
    next_ = std::to_chars(next_, end(), v, std::chars_format::general, 17).ptr;
  }
  void integer(std::int64_t k) {
    room();
    next_ = std::to_chars(next_, end(), k).ptr;
  }
  void put(char c) {
    room();
    *next_++ = c;
  }
  void flush() {
    std::fwrite(buffer_, 1, static_cast<std::size_t>(next_ - buffer_), stdout);
    next_ = buffer_;
  }

 private:
  char* end() { return buffer_ + sizeof buffer_; }
  void room() {
    if (end() - next_ < 64) flush();
  }
  char buffer_[1 << 16];
  char* next_ = buffer_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool zeros = argc == 4 && std::string(argv[3]) == "zeros";
  const bool fromZero = argc == 4 && std::string(argv[3]) == "columns-from-zero";
  if (argc != 3 && !zeros && !fromZero) {
    std::fprintf(stderr,
                 "usage: make_matrix ORDER PER_MILLE [zeros | columns-from-zero]\n");
    return 2;
  }
  const auto n = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const int perMille = std::atoi(argv[2]);
  std::mt19937_64 random(12345u);  // fixed start value: the same file every time
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  std::uniform_int_distribution<int> thousand(0, 999);

  // Columns of each row, chosen first so that the row starts can be written.
  std::vector<std::vector<std::uint32_t>> columns(std::size_t{n} + 1);
  std::int64_t nnz = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    for (std::uint32_t j = 1; j < i; ++j)
      if (perMille >= 1000 || thousand(random) < perMille) columns[i].push_back(j);
    nnz += static_cast<std::int64_t>(columns[i].size());
  }

  Output out;
  auto someValue = [&] {
    return zeros ? 0.0 : (random() & 1 ? -1.0 : 1.0) * magnitude(random);
  };
  out.integer(n);
  out.put('\n');
  for (std::uint32_t i = 1; i <= n; ++i) {
    out.value(someValue());
    out.put(i % 8 == 0 || i == n ? '\n' : ' ');
  }
  std::int64_t start = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    out.integer(start);
    out.put(i % 16 == 0 ? '\n' : ' ');
    start += static_cast<std::int64_t>(columns[i].size());
  }
  out.integer(nnz);
  out.put('\n');
  for (std::uint32_t i = 1; i <= n; ++i) {
    for (const std::uint32_t j : columns[i]) {
      out.value(someValue());
      out.put(' ');
      out.integer(fromZero ? j - 1 : j);
      out.put('\n');
    }
  }
  return 0;
}
