#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include "cell_format.h"
#include "lower_matrix.h"

namespace {

const char kZeroError[] = " = 0.0 - error!!!!!!!!!!!!!!!!\n";

// The table's text, gathered into a large buffer and handed to the file in
// large writes.
class TableText {
 public:
  explicit TableText(std::ostream& out)
      : out_(out),
        big_(new (std::nothrow) char[kSize]),
        begin_(big_ ? big_.get() : small_) {
    end_ = begin_ + (big_ ? kSize : sizeof small_);
    next_ = begin_;
  }
  ~TableText() { flush(); }
  TableText(const TableText&) = delete;
  TableText& operator=(const TableText&) = delete;

  void count(std::uint64_t k) { next_ = format_.count(room(), k); }
  void value(double v, bool upper) { next_ = format_.value(room(), v, upper); }
  void text(const char* s) {
    for (std::size_t length = std::strlen(s); length > 0;) {
      const std::size_t part = std::min(length, space());
      std::memcpy(next_, s, part);
      next_ += part;
      s += part;
      length -= part;
      if (space() == 0) flush();
    }
  }
  void blanks(std::uint64_t cells) {
    std::uint64_t bytes = cells * CellFormat::kWidth;
    while (bytes > 0) {
      if (space() == 0) flush();
      const std::size_t part =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes, space()));
      std::memset(next_, ' ', part);
      next_ += part;
      bytes -= part;
    }
  }
  void flush() {
    out_.write(begin_, next_ - begin_);
    next_ = begin_;
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;

  std::size_t space() const { return static_cast<std::size_t>(end_ - next_); }
  char* room() {
    if (space() < static_cast<std::size_t>(CellFormat::kMaxLength)) flush();
    return next_;
  }

  std::ostream& out_;
  CellFormat format_;
  std::unique_ptr<char[]> big_;
  char small_[4096];  // when no large buffer can be had
  char* begin_;
  char* end_;
  char* next_;
};

}  // namespace

void LowerMatrix::writeTable() {
  {
    TableText table(outFile);
    for (std::uint64_t k = 0; k <= n; ++k) table.count(k);
    table.text("\n");

    for (std::uint32_t i = 1; i <= n; ++i) {
      table.count(i);
      std::uint32_t pos = 1;
      for (std::int32_t k = rowStart[i]; k < rowStart[i + 1]; ++k) {
        const auto j = static_cast<std::uint32_t>(offCol[k]);
        const double v = offVal[k];
        // Reported before the cell is written; the value still goes in the table.
        if (v == 0.0) std::cout << "/nA" << i << ',' << j << kZeroError;
        if (pos < j) {
          table.blanks(j - pos);
          pos = j;
        }
        table.value(v, false);
        pos = j + 1;
      }
      if (pos < i) table.blanks(i - pos);
      if (diag[i] == 0.0) std::cout << "/nD" << i << ',' << i << kZeroError;
      table.value(diag[i], true);
      table.text("\n");
    }

    table.text("\n\n\n close the window to continue\n");
  }
  outFile.close();
}
