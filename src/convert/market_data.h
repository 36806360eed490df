#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "check/findings.h"
#include "convert/market_header.h"
#include "work/work_crew.h"
#include "work/work_plan.h"

// The data of a Matrix Market file: one entry a line, "ROW COLUMN VALUE"
// ("ROW COLUMN" for a pattern) in coordinate files, "VALUE" in arrays, the
// fields apart by blanks (spaces, tabs, CRs), blanks around them; a line of
// nothing but blanks is no entry. Read on a crew a batch of the file at a
// time, each thread reading its own part of the batch from the file and
// parsing the lines that begin there, while it hands the batch before to the
// stage:
//
//   batch b's bytes shared among the crew -> (crew) each thread reads its share
//        ^                                    and parses the lines that begin
//        |                                    in it, after taking its part of
//        |                                    batch b - 1's entries
//        |                                                 |
//        +-- b + 1 <- the stage prepares b's entries  <- b's faults found here
//
// A stage takes each batch's entries on the crew, each thread those of the
// rows it owns, so that no two threads touch one row.

// A(row, column) = value, and the offset of its line's first byte that is no
// blank. An array's entries get their cells from their place in the data.
struct MarketEntry {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  double value = 1.0;
  std::uint64_t at = 0;
};

// Where a row begins in a share: its entries below the diagonal before it.
struct RowChange {
  std::uint32_t row = 0;
  std::uint32_t before = 0;
};

struct PairText {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;
};

// What a share's entries below the diagonal and above it are, found as they
// are read, for the stages to take the share in at a glance.
struct ShareSummary {
  std::uint64_t below = 0;     // entries below the diagonal
  std::uint64_t above = 0;     // and above it
  std::uint32_t firstRow = 0;  // the rows of the first and the last below it
  std::uint32_t lastRow = 0;
  std::uint32_t firstColumn = 0;  // and their columns
  std::uint32_t lastColumn = 0;
  bool rowOrder = true;   // the entries below it come in row order
  bool cellOrder = true;  // and each row's columns ascend

  // Entry e, below the diagonal, after those before it; true when it begins
  // a row of the share's.
  bool addBelow(const MarketEntry& e) {
    const bool rowBegins = below == 0 || e.row != lastRow;
    if (below == 0) {
      firstRow = e.row;
      firstColumn = e.column;
    } else {
      rowOrder = rowOrder && e.row >= lastRow;
      cellOrder =
          cellOrder && (e.row > lastRow || (e.row == lastRow && e.column > lastColumn));
    }
    lastRow = e.row;
    lastColumn = e.column;
    ++below;
    return rowBegins;
  }
};

// One share of a batch: its entries in file order, the first of them entry
// `first` (from 0) of the data, and what they hold (ShareSummary).
// A look at the rows, or a pass that writes pairs, keeps only the entries on
// the diagonal, and where rows begin among those below it; the pass that
// writes pairs keeps the text of those as the matrix file's pairs
// (matrix_file_writer.h), and how many of them are zero.
struct EntryShare : ShareSummary {
  std::vector<MarketEntry> entries;
  std::uint64_t count = 0;  // entries read, kept or not
  std::vector<RowChange> rowChanges;
  PairText pairs;
  std::uint64_t zeros = 0;
  std::uint64_t first = 0;
  std::vector<std::uint32_t> onDiagonal;  // where those on the diagonal are
  unsigned readBy = 0;                    // the part whose thread read it
};

// What a pass does with the entries of each batch.
class EntryStage {
 public:
  // Here, before the parts take them.
  virtual void prepare(const std::vector<EntryShare>&) {}
  // Part w of `parts`, on thread w of the crew, or the only part here; while
  // the next batch is read.
  virtual void take(const std::vector<EntryShare>& shares, unsigned w,
                    unsigned parts) = 0;
  // Here, after each batch is taken: whether the stage has found what ends
  // the pass, and then what.
  virtual bool stopped(Finding& fault) = 0;

 protected:
  ~EntryStage() = default;
};

// Rows 1..n shared among parts: part w owns rows first(w) <= i < first(w+1),
// in equal numbers, or, given weights (a row's entries and one, as row starts
// give them), in about equal weights.
class RowParts {
 public:
  RowParts(std::uint32_t n, unsigned parts);
  RowParts(std::uint32_t n, unsigned parts, const std::int32_t* rowStart);
  std::uint32_t first(unsigned w) const { return firsts_[w]; }
  unsigned parts() const { return static_cast<unsigned>(firsts_.size() - 1); }

 private:
  std::vector<std::uint32_t> firsts_;
};

class MarketData {
 public:
  MarketData(const std::filesystem::path& file, const MarketHeader& header,
             const WorkPlan& plan, WorkCrew& crew);
  ~MarketData();
  MarketData(const MarketData&) = delete;
  MarketData& operator=(const MarketData&) = delete;

  // Reads the data from its start and hands every batch's entries to
  // `stage`, in file order; true when all the entries due are read and
  // taken. False at the first entry that does not read, at one more than
  // due, at the end of a file that holds fewer, or when the stage stops:
  // fault() says what and where. A look at the rows (a coordinate file's)
  // reads the cells and only the diagonal's values, the others skipped as
  // fields, so that what is wrong with them is not found; and keeps only the
  // entries on the diagonal. A pass that writes pairs (a coordinate file's)
  // reads everything, and keeps the entries below the diagonal as text.
  enum class Look { kAll, kRows, kPairs };
  bool pass(EntryStage& stage, Look look = Look::kAll);
  const Finding& fault() const { return fault_; }

  // The parts a stage is taken in: the crew's threads, or one.
  unsigned parts() const { return crew_.size() > 0 ? crew_.size() : 1; }
  // The shares of a batch: a few for each thread, which take them in turn,
  // so that one that starts late or goes slowly holds the others up little.
  unsigned shares() const { return crew_.size() > 0 ? crew_.size() * 4 : 1; }
  // Runs job(w) for every part: on the crew, or here.
  void onParts(const WorkCrew::Job& job);
  // Entries read on the crew's threads, over all passes; and the passes.
  std::uint64_t entriesOnCrew() const { return onCrew_; }
  unsigned passes() const { return passes_; }

 private:
  static constexpr std::uint64_t kNoEnd = ~std::uint64_t{0};
  // One share of a batch, read by the thread that takes it: the lines that
  // begin in its bytes of the file, begin..end, the last ending in a line
  // feed (one is put after the file's last byte when it has none).
  struct ShareText {
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::size_t size = 0;  // bytes read into text
    std::uint64_t at = 0;  // the file offset of text[0]
    const char* begin = nullptr;
    const char* end = nullptr;
    std::uint64_t endOfFile = kNoEnd;  // where the reading met the file's end
  };
  // The file as one thread reads it.
  struct PartFile {
    std::ifstream in;
    std::uint64_t position = kNoEnd;  // where it stands, when known
  };
  // What stopped a share's parse.
  struct ShareFault;

  std::size_t readMore(ShareText& share, PartFile& file, std::size_t size);
  void readShare(std::uint64_t first, std::uint64_t last, bool lineBegins,
                 ShareText& share, PartFile& file);
  bool readCell(const char*& p, MarketEntry& entry, ShareFault& fault) const;
  bool readValue(const char*& p, const char* end, MarketEntry& entry,
                 ShareFault& fault) const;
  void parse(unsigned s);
  template <typename Keep>
  void parseLines(unsigned s, Keep& keep);
  void readAndParse(std::uint64_t from, unsigned s, unsigned w);
  Finding findingOf(const ShareFault& fault, std::uint64_t k) const;
  bool parsed();
  void placeCells();
  void openParts();

  const std::filesystem::path file_;
  const MarketHeader header_;
  const WorkPlan& plan_;
  WorkCrew& crew_;
  // By part: the file as its thread reads it. By share: its text, its
  // fault, whether the thread that took it had no memory for it.
  std::vector<std::unique_ptr<PartFile>> files_;
  std::atomic<unsigned> nextShare_{0};  // the share to be taken next
  std::vector<ShareText> texts_;
  std::vector<std::unique_ptr<ShareFault>> faults_;
  std::vector<unsigned char> unread_;
  // The shares of the batch read last, and of the one before it, taken
  // while that is read.
  std::vector<EntryShare> sets_[2];
  std::vector<EntryShare>* shares_ = &sets_[0];
  std::vector<EntryShare>* taking_ = &sets_[1];
  std::uint64_t end_ = kNoEnd;  // the file's end, once a reading has met it
  std::uint64_t done_ = 0;      // entries read in this pass
  Look look_ = Look::kAll;      // this pass's
  Finding fault_;
  std::uint64_t onCrew_ = 0;
  unsigned passes_ = 0;
};
