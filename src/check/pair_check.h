#pragma once

#include <cstdint>
#include <string>

#include "check/findings.h"
#include "matrix/pair_reader.h"
#include "report/picture.h"

// The check's sink for the pairs section: it takes each span of pairs as the
// walk hands it over, counts and judges them, draws them when there is a
// picture, and keeps none of them. rowStart[1..n+1] are the file's row
// starts, already found to fit.
class PairCheck {
 public:
  PairCheck(const std::int32_t* rowStart, std::uint32_t n, Findings& findings,
            PictureGrid* picture);

  // The spans in turn, from the first pair on.
  void take(const PairSpan& pairs);
  // Once the reader is done: the last row's part of the profile.
  void finish();

  std::uint64_t pairsRead() const { return read_; }  // whole pairs
  bool valueAlone() const { return valueAlone_; }    // and a value without its column
  std::uint64_t zeros() const { return zeros_; }
  std::uint64_t bandwidth() const { return bandwidth_; }
  std::uint64_t profile() const { return profile_; }

 private:
  void nextRow();
  std::uint32_t takeRow(const PairSpan& pairs, std::uint32_t p, std::uint32_t end);
  void judge(std::int32_t c, double v, const PairSpan& pairs, std::uint32_t p);
  void judgeOrder(std::int32_t c, const PairSpan& pairs, std::uint32_t p);
  void stored(double v, std::int64_t column, const PairSpan& pairs, std::uint32_t p);
  std::string column(std::uint32_t p, const PairSpan& pairs) const;

  const std::int32_t* rowStart_;
  const std::uint32_t n_;
  const std::int64_t entries_;
  Findings& findings_;
  PictureGrid* picture_;

  std::uint64_t row_ = 0;    // the row of the pairs at hand; 0 before row 1
  std::int64_t rowEnd_ = 0;  // the first pair after that row
  std::int32_t before_ = 0;  // the column before in the row, when in 1..n
  // The row's smallest column below the diagonal; row_ when it has none.
  std::uint64_t smallest_ = 0;
  std::uint64_t read_ = 0;
  bool valueAlone_ = false;
  std::uint64_t zeros_ = 0, bandwidth_ = 0, profile_ = 0;
};

// Of the pairs the text does not hold after `read` whole ones (and a value
// alone), those a run reports as stored zeros: each reads 0.0 in column 0,
// in its row; those before the first row start belong to none.
std::uint64_t missingPairsReported(std::uint64_t read, bool valueAlone,
                                   std::int64_t firstRowStart, std::int64_t entries);
