#include <cstring>
#include <iostream>
#include <new>
#include <vector>

#include "matrix/lower_matrix.h"
#include "platform/progress.h"
#include "platform/text_mode.h"
#include "report/cell_format.h"
#include "report/table_text.h"
#include "report/write_table.h"
#include "texts/texts.h"
#include "work/work_crew.h"

namespace {

// A stored zero found while a row was written: 'A' off the diagonal, 'D' on it.
struct ZeroReport {
  char where;
  std::uint32_t row;
  std::uint32_t column;
};

void writeReport(const ZeroReport& zero) {
  std::cout << kZeroReportStart << zero.where << zero.row << ',' << zero.column
            << kZeroReportEnd;
}

struct ReportNow {
  void operator()(const ZeroReport& zero) const { writeReport(zero); }
};

struct ReportLater {
  std::vector<ZeroReport>* reports;
  void operator()(const ZeroReport& zero) const { reports->push_back(zero); }
};

// Row i as the table lays it out: for each stored entry in turn, entry(k, j,
// blanks) with its position k, its column j and the blank cells before it;
// an entry whose column is not past the one before gets none, and the cells
// after it go on from its column. Returns the blank cells left before the
// diagonal.
template <typename Entry>
std::uint32_t walkRow(const LowerMatrix& m, std::uint32_t i, Entry entry) {
  std::uint32_t pos = 1;
  for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
    const auto j = static_cast<std::uint32_t>(m.offCol[k]);
    entry(k, j, pos < j ? j - pos : 0);
    pos = j + 1;
  }
  return pos < i ? i - pos : 0;
}

// One row of the table; the same text whether it goes straight to the file
// or into a share of a round.
template <typename Report>
void writeRow(const LowerMatrix& m, std::uint32_t i, TableText& table, Report report) {
  table.count(i);
  const std::uint32_t before =
      walkRow(m, i, [&](std::int32_t k, std::uint32_t j, std::uint32_t blanks) {
        const double v = m.offVal[k];
        // Reported before the cell is written; the value still goes in the table.
        if (v == 0.0) report(ZeroReport{'A', i, j});
        if (blanks > 0) table.blanks(blanks);
        table.value(v, false);
      });
  if (before > 0) table.blanks(before);
  if (m.diag[i] == 0.0) report(ZeroReport{'D', i, i});
  table.value(m.diag[i], true);
  table.lineEnd();
}

// The fields of row i: its number, blank cells, values and diagonal.
std::uint64_t rowFields(const LowerMatrix& m, std::uint32_t i) {
  std::uint64_t fields = 2;
  const std::uint32_t before =
      walkRow(m, i, [&fields](std::int32_t, std::uint32_t, std::uint32_t blanks) {
        fields += 1 + blanks;
      });
  return fields + before;
}

// One thread's rows of a round, first..last-1, and what they gave.
struct RowShare {
  explicit RowShare(const CellFormat& format) : text(format) {}
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint64_t bytes = 0;  // as planned, when every field is ten characters
  TableText text;
  std::vector<ZeroReport> reports;
};

// Consecutive rows, a share of them for each thread of the crew.
struct Round {
  std::vector<RowShare> shares;
  WorkCrew::Job format;  // formats share w on thread w
};

// The table's rows formatted on a crew, a round at a time, each thread's
// share about `shareBytes` of table; while the crew formats a round, the
// round before it is written here, in row order. A row longer than a share
// is written here between rounds.
class RoundWriter {
 public:
  RoundWriter(const LowerMatrix& m, TableText& table, WorkCrew& crew,
              std::size_t shareBytes)
      : m_(m),
        table_(table),
        crew_(crew),
        shareBytes_(shareBytes),
        lineEnd_(std::strlen(textLineEnd())) {}

  // False, with nothing written, when there is no memory for the rounds.
  bool prepare(const CellFormat& format);
  void writeAll();
  // The rows the crew formatted that have been written.
  std::uint32_t crewRows() const { return crewRows_; }

 private:
  bool divide(Round& round);
  void write(Round& round, bool formatted);

  const LowerMatrix& m_;
  TableText& table_;
  WorkCrew& crew_;
  const std::size_t shareBytes_;
  const std::uint64_t lineEnd_;
  Round rounds_[2];
  std::uint32_t next_ = 1;  // the first row not yet planned
  std::uint32_t crewRows_ = 0;
};

bool RoundWriter::prepare(const CellFormat& format) {
  try {
    for (Round& round : rounds_) {
      round.shares.reserve(crew_.size());
      for (unsigned w = 0; w < crew_.size(); ++w) round.shares.emplace_back(format);
      round.format = [this, &round](unsigned w) {
        RowShare& share = round.shares[w];
        share.text.clear();
        share.reports.clear();
        share.text.reserve(static_cast<std::size_t>(share.bytes) +
                           CellFormat::kMaxLength);
        for (std::uint32_t i = share.first; i != share.last; ++i)
          writeRow(m_, i, share.text, ReportLater{&share.reports});
      };
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Gives each share the rows that fit in it; false when not one row fits.
bool RoundWriter::divide(Round& round) {
  const std::uint32_t start = next_;
  for (RowShare& share : round.shares) {
    share.first = next_;
    share.bytes = 0;
    for (; next_ <= m_.n; ++next_) {
      const std::uint64_t row = rowFields(m_, next_) * CellFormat::kWidth + lineEnd_;
      if (share.bytes + row > shareBytes_) break;
      share.bytes += row;
    }
    share.last = next_;
  }
  return next_ != start;
}

void RoundWriter::write(Round& round, bool formatted) {
  for (RowShare& share : round.shares) {
    if (!formatted) {
      // A share that could not be formatted (no memory): the round is written
      // here instead, and nothing of it has been written yet.
      for (std::uint32_t i = share.first; i != share.last; ++i)
        writeRow(m_, i, table_, ReportNow{});
      continue;
    }
    for (const ZeroReport& zero : share.reports) writeReport(zero);
    table_.append(share.text);
    crewRows_ += share.last - share.first;
  }
}

void RoundWriter::writeAll() {
  // The crew formats into rounds_, which go when this object does: whichever
  // way this ends (memory that runs out here), the crew is done first.
  const CrewWait waiting(crew_);
  Round* formatting = nullptr;  // the round the crew is at, if any
  for (;;) {
    Round& next = formatting == &rounds_[0] ? rounds_[1] : rounds_[0];
    const bool planned = divide(next);
    const bool formatted = formatting == nullptr || crew_.wait();
    if (planned) crew_.start(next.format);
    if (formatting != nullptr) write(*formatting, formatted);
    formatting = planned ? &next : nullptr;
    if (!planned) {
      if (next_ > m_.n) return;
      writeRow(m_, next_++, table_, ReportNow{});
    }
  }
}

// Threads pay for formatting values; small tables, and tables of mostly
// blank cells, which go at the speed of writing them, are not worth them.
bool worthThreads(const WorkPlan& plan, std::uint32_t n, std::uint32_t nnz) {
  const std::uint64_t square = std::uint64_t{n} * n;
  // The table is about half the square's cells, kWidth bytes each.
  return plan.threads > 1 && square * CellFormat::kWidth / 2 >= plan.minTableBytes &&
         std::uint64_t{nnz} * plan.maxCellsPerEntry >= square;
}

// The table's bytes when every row holds its entries below the diagonal in
// column order, as a file that means what it says does: the header's n + 1
// fields, row i's i + 1, a line end each, the closing text.
std::uint64_t tableBytes(std::uint32_t n) {
  const std::uint64_t lineEnd = std::strlen(textLineEnd());
  const std::uint64_t fields =
      std::uint64_t{n} + 1 + std::uint64_t{n} * (std::uint64_t{n} + 3) / 2;
  std::uint64_t closing = 0;
  for (const char* c = kClosingText; *c != '\0'; ++c) closing += *c == '\n' ? lineEnd : 1;
  return fields * CellFormat::kWidth + (std::uint64_t{n} + 1) * lineEnd + closing;
}

}  // namespace

std::uint32_t writeTriangleTable(const LowerMatrix& m, std::ostream& out,
                                 const WorkPlan& plan, Progress* progress) {
  // Other tables may be longer (a column out of order starts its blank cells
  // again): the line then stays at 100 % until the end.
  const ProgressStage writing(progress, kWritingTable, tableBytes(m.n));
  const CellFormat format;
  TableText table(format, out, plan.tableFlush, progress);
  for (std::uint64_t k = 0; k <= m.n; ++k) table.count(k);
  table.lineEnd();

  std::uint32_t crewRows = 0;
  std::uint32_t i = 1;
  if (worthThreads(plan, m.n, m.nnz)) {
    WorkCrew crew(plan.threads);
    RoundWriter rounds(m, table, crew, plan.tableShare);
    if (crew.size() > 0 && rounds.prepare(format)) {
      rounds.writeAll();
      crewRows = rounds.crewRows();
      i = m.n + 1;
    }
  }
  for (; i <= m.n; ++i) writeRow(m, i, table, ReportNow{});

  table.text(kClosingText);
  table.flush();
  return crewRows;
}

void LowerMatrix::writeTable() {
  writeTriangleTable(*this, outFile, plan_, progress_);
  outFile.close();
}
