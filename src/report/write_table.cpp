#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <vector>

#include "matrix/lower_matrix.h"
#include "matrix/text_mode.h"
#include "report/cell_format.h"
#include "work/work_crew.h"

namespace {

const char kZeroError[] = " = 0.0 - error!!!!!!!!!!!!!!!!\n";

// The file is open in binary mode: each '\n' of the table's text is written as
// this platform's line end, by `put(text, size)` in pieces that are not empty.
template <typename Put>
void putLines(const char* s, Put put) {
  for (;;) {
    const char* const line = std::strchr(s, '\n');
    const std::size_t length =
        line == nullptr ? std::strlen(s) : static_cast<std::size_t>(line - s);
    if (length > 0) put(s, length);
    if (line == nullptr) return;
    const char* const end = textLineEnd();
    put(end, std::strlen(end));
    s = line + 1;
  }
}

// The table's text, gathered into a large buffer and handed to the file in
// large writes.
class TableText {
 public:
  explicit TableText(std::ostream& out, const CellFormat& format)
      : out_(out),
        format_(format),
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
    putLines(s, [this](const char* piece, std::size_t length) {
      while (length > 0) {
        const std::size_t part = std::min(length, space());
        std::memcpy(next_, piece, part);
        next_ += part;
        piece += part;
        length -= part;
        if (space() == 0) flush();
      }
    });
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
  // Text that bypasses the buffer, which must be empty.
  void write(const char* text, std::size_t size) {
    out_.write(text, static_cast<std::streamsize>(size));
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;

  std::size_t space() const { return static_cast<std::size_t>(end_ - next_); }
  char* room() {
    if (space() < static_cast<std::size_t>(CellFormat::kMaxLength)) flush();
    return next_;
  }

  std::ostream& out_;
  const CellFormat& format_;
  std::unique_ptr<char[]> big_;
  char small_[4096];  // when no large buffer can be had
  char* begin_;
  char* end_;
  char* next_;
};

// Rows of the table in memory, as one thread's share of a round.
class RowsText {
 public:
  explicit RowsText(const CellFormat& format) : format_(format) {}

  void count(std::uint64_t k) {
    size_ = format_.count(room(CellFormat::kMaxLength), k) - data_.get();
  }
  void value(double v, bool upper) {
    size_ = format_.value(room(CellFormat::kMaxLength), v, upper) - data_.get();
  }
  void text(const char* s) {
    putLines(s, [this](const char* piece, std::size_t length) {
      std::memcpy(room(length), piece, length);
      size_ += length;
    });
  }
  void blanks(std::uint64_t cells) {
    const auto bytes = static_cast<std::size_t>(cells * CellFormat::kWidth);
    std::memset(room(bytes), ' ', bytes);
    size_ += bytes;
  }
  void clear() { size_ = 0; }
  void reserve(std::size_t bytes) { room(bytes); }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) {
      const std::size_t capacity = std::max(2 * capacity_, size_ + bytes + 4096);
      std::unique_ptr<char[]> data(new char[capacity]);
      if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
      data_ = std::move(data);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }

  const CellFormat& format_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

// A stored zero found while a row was written: 'A' off the diagonal, 'D' on it.
struct ZeroReport {
  char where;
  std::uint32_t row;
  std::uint32_t column;
};

void writeReport(const ZeroReport& zero) {
  std::cout << "/n" << zero.where << zero.row << ',' << zero.column << kZeroError;
}

struct ReportNow {
  void operator()(const ZeroReport& zero) const { writeReport(zero); }
};

struct ReportLater {
  std::vector<ZeroReport>* reports;
  void operator()(const ZeroReport& zero) const { reports->push_back(zero); }
};

// One row of the table; the same text whether it goes straight to the file
// or into a share of a round.
template <typename Text, typename Report>
void writeRow(const LowerMatrix& m, std::uint32_t i, Text& table, Report report) {
  table.count(i);
  std::uint32_t pos = 1;
  for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
    const auto j = static_cast<std::uint32_t>(m.offCol[k]);
    const double v = m.offVal[k];
    // Reported before the cell is written; the value still goes in the table.
    if (v == 0.0) report(ZeroReport{'A', i, j});
    if (pos < j) {
      table.blanks(j - pos);
      pos = j;
    }
    table.value(v, false);
    pos = j + 1;
  }
  if (pos < i) table.blanks(i - pos);
  if (m.diag[i] == 0.0) report(ZeroReport{'D', i, i});
  table.value(m.diag[i], true);
  table.text("\n");
}

// The fields of row i: its number, blank cells, values and diagonal.
std::uint64_t rowFields(const LowerMatrix& m, std::uint32_t i) {
  std::uint64_t fields = 2;
  std::uint32_t pos = 1;
  for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
    const auto j = static_cast<std::uint32_t>(m.offCol[k]);
    fields += 1 + (pos < j ? j - pos : 0);
    pos = j + 1;
  }
  return fields + (pos < i ? i - pos : 0);
}

// One thread's rows of a round, first..last-1, and what they gave.
struct Share {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint64_t bytes = 0;  // as planned, when every field is ten characters
  RowsText text;
  std::vector<ZeroReport> reports;
  explicit Share(const CellFormat& format) : text(format) {}
};

// Consecutive rows in turn among the crew, each thread's share about `batch`
// bytes of table, written in row order while the next round is formatted. A
// row longer than a share is written on this thread.
// False, with nothing written, when there is no memory to start.
bool writeRowsInParallel(const LowerMatrix& m, TableText& table, const CellFormat& format,
                         WorkCrew& crew, std::size_t batch) {
  std::vector<Share> rounds[2];
  WorkCrew::Job jobs[2];
  try {
    for (auto& round : rounds) {
      round.reserve(crew.size());
      for (unsigned w = 0; w < crew.size(); ++w) round.emplace_back(format);
    }
    for (int r = 0; r < 2; ++r) {
      jobs[r] = [&m, &rounds, r](unsigned w) {
        Share& share = rounds[r][w];
        share.text.clear();
        share.reports.clear();
        share.text.reserve(static_cast<std::size_t>(share.bytes) +
                           CellFormat::kMaxLength);
        for (std::uint32_t i = share.first; i != share.last; ++i)
          writeRow(m, i, share.text, ReportLater{&share.reports});
      };
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  std::uint32_t next = 1;
  const std::uint64_t lineEnd = std::strlen(textLineEnd());
  auto plan = [&](std::vector<Share>& round) {
    const std::uint32_t start = next;
    for (Share& share : round) {
      share.first = next;
      share.bytes = 0;
      for (; next <= m.n; ++next) {
        const std::uint64_t row = rowFields(m, next) * CellFormat::kWidth + lineEnd;
        if (share.bytes + row > batch) break;
        share.bytes += row;
      }
      share.last = next;
    }
    return next != start;
  };
  auto write = [&](std::vector<Share>& round, bool ok) {
    if (!ok) {
      // A share that could not be formatted (no memory): the round is written
      // here instead, and nothing of it has been written yet.
      for (Share& share : round)
        for (std::uint32_t i = share.first; i != share.last; ++i)
          writeRow(m, i, table, ReportNow{});
      return;
    }
    table.flush();
    for (Share& share : round) {
      for (const ZeroReport& zero : share.reports) writeReport(zero);
      table.write(share.text.data(), share.text.size());
    }
  };

  int busy = -1;  // the round being formatted
  for (;;) {
    const int r = busy == 0 ? 1 : 0;
    const bool planned = plan(rounds[r]);
    const bool ok = busy < 0 || crew.wait();
    if (planned) crew.start(jobs[r]);
    if (busy >= 0) write(rounds[busy], ok);
    busy = planned ? r : -1;
    if (!planned) {
      if (next > m.n) return true;
      writeRow(m, next++, table, ReportNow{});
    }
  }
}

}  // namespace

void LowerMatrix::writeTable() {
  {
    const CellFormat format;
    TableText table(outFile, format);
    for (std::uint64_t k = 0; k <= n; ++k) table.count(k);
    table.text("\n");

    // Threads pay for formatting values; small tables, and tables of mostly
    // blank cells, which go at the speed of writing them, are not worth them.
    const WorkPlan& plan = workPlan();
    std::uint32_t i = 1;
    if (plan.threads > 1 && std::uint64_t{n} * n * 5 >= plan.minTableBytes &&
        std::uint64_t{nnz} * 16 >= std::uint64_t{n} * n) {
      WorkCrew crew(plan.threads);
      if (crew.size() > 0 &&
          writeRowsInParallel(*this, table, format, crew, plan.tableBatch))
        i = n + 1;
    }
    for (; i <= n; ++i) writeRow(*this, i, table, ReportNow{});

    table.text("\n\n\n close the window to continue\n");
  }
  outFile.close();
}
