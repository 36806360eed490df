#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/findings.h"
#include "convert/text_out.h"
#include "matrix/matrix_sink.h"
#include "work/work_crew.h"
#include "work/work_plan.h"

// Writes a matrix file as Matrix Market while it is read: the banner
// (coordinate real symmetric), a comment naming the program and the file it
// came from, the size line, then the diagonal, "i i VALUE" for i = 1..n, and
// the stored entries in their order, "i j VALUE"; values exact (number_text.h),
// stored zeros written, line feeds on every platform. What Matrix Market
// cannot hold is refused, with its place: an entry in column 0 (a pair the
// file does not hold reads so), on or above the diagonal, in a column its row
// holds already, or before the first row. Once anything is refused nothing
// more is written, and the refusals go on being found.
//
// The lines are formatted on `crew` (which may be empty) a round at a time.
class MarketWriter final : public MatrixSink {
 public:
  MarketWriter(const std::string& source, WorkCrew& crew, const WorkPlan& plan,
               TextOut& out);
  // The crew may be at work on the entries held: it is done first.
  ~MarketWriter() { rounds_.settle(); }
  MarketWriter(const MarketWriter&) = delete;
  MarketWriter& operator=(const MarketWriter&) = delete;

  void order(std::uint32_t n) override;
  void diagonal(std::uint32_t i, const ValueRead& value) override;
  void rowStarts(const std::int32_t* rowStart) override;
  void pairs(const PairSpan& pairs) override;
  void pairsEnd(std::uint64_t at) override;

  // What Matrix Market cannot hold, as errors.
  const Findings& refusals() const { return refusals_; }
  // Rounds of lines formatted on the crew.
  std::uint64_t roundsOnCrew() const { return rounds_.roundsOnCrew(); }

 private:
  void refuse(Kind kind, std::uint64_t at, std::string text);
  void nextRow();
  void writePending();

  const std::string source_;
  TextRounds rounds_;
  TextOut& out_;
  std::uint32_t n_ = 0;
  std::vector<double> diag_;
  const std::int32_t* rowStart_ = nullptr;
  std::int64_t entries_ = 0;
  std::uint64_t row_ = 0;              // the row of the pairs at hand; 0 before row 1
  std::int64_t rowEnd_ = 0;            // the first pair after it
  std::vector<std::uint32_t> seenIn_;  // [c]: the last row that held column c
  std::uint64_t whole_ = 0;            // pairs read with their columns
  bool valueAlone_ = false;            // and a value without its column
  // The entries held until they are written: while the crew formats one
  // set, the reading fills the other.
  struct Pending {
    std::vector<std::uint32_t> rows;
    std::vector<std::int32_t> columns;
    std::vector<double> values;
  };
  Pending pending_[2];
  int filling_ = 0;
  std::size_t held_ = 0;  // entries in pending_[filling_]
  std::size_t room_ = 0;  // entries a set holds
  Findings refusals_;
};
