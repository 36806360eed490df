#pragma once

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
// nothing but blanks is no entry. Read on a crew a batch at a time, as the
// pair reader reads pairs:
//
//   read a batch -> cut it after its last line feed -> share it among the
//        ^          crew at line feeds -> (crew) each share's lines into entries
//        |                                                      |
//        |          meanwhile: what follows the cut, and the    v
//        +--------- next batch behind it, read ahead   <- (crew) the stage takes
//                                                         the batch's entries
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

// One share of a batch: its entries in file order, the first of them entry
// `first` (from 0) of the data.
struct EntryShare {
  std::vector<MarketEntry> entries;
  std::uint64_t first = 0;
};

// What a pass does with the entries of each batch.
class EntryStage {
 public:
  // Here, before the parts take them.
  virtual void prepare(const std::vector<EntryShare>&) {}
  // Part w of `parts`, on thread w of the crew, or the only part here.
  virtual void take(const std::vector<EntryShare>& shares, unsigned w,
                    unsigned parts) = 0;
  // Here, after each batch: whether the stage has found what ends the pass,
  // and then what.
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
  // fault() says what and where.
  bool pass(EntryStage& stage);
  const Finding& fault() const { return fault_; }

  // The parts a stage is taken in: the crew's threads, or one.
  unsigned parts() const { return crew_.size() > 0 ? crew_.size() : 1; }
  // Runs job(w) for every part: on the crew, or here.
  void onParts(const WorkCrew::Job& job);
  // Entries read on the crew's threads, over all passes; and the passes.
  std::uint64_t entriesOnCrew() const { return onCrew_; }
  unsigned passes() const { return passes_; }

 private:
  struct Batch {
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::size_t size = 0;  // bytes held
    std::size_t cut = 0;   // the batch ends here, after a line feed
    std::uint64_t at = 0;  // the file offset of text[0]
  };
  // What stopped a share's parse.
  struct ShareFault;

  void fill(Batch& batch);
  void readAhead(const Batch& now, Batch& ahead);
  void share(const Batch& now);
  bool readCell(const char*& p, MarketEntry& entry, ShareFault& fault) const;
  bool readValue(const char*& p, const char* end, MarketEntry& entry,
                 ShareFault& fault) const;
  void parse(const Batch& now, unsigned w);
  Finding findingOf(const ShareFault& fault, std::uint64_t k) const;
  void parseHere(const Batch& now);
  bool parsed(const Batch& now);
  void placeCells();

  const std::filesystem::path file_;
  const MarketHeader header_;
  const WorkPlan& plan_;
  WorkCrew& crew_;
  std::ifstream in_;
  bool ended_ = false;     // the input has no more to give
  std::uint64_t end_ = 0;  // the offset after the last byte read
  Batch batches_[2];
  std::vector<const char*> starts_;  // share w is starts_[w]..starts_[w + 1]
  std::vector<EntryShare> shares_;
  std::vector<std::unique_ptr<ShareFault>> faults_;
  std::uint64_t done_ = 0;  // entries read in this pass
  Finding fault_;
  std::uint64_t onCrew_ = 0;
  unsigned passes_ = 0;
};
