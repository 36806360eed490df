#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "check/findings.h"
#include "convert/market_header.h"
#include "convert/text_out.h"
#include "work/work_crew.h"
#include "work/work_plan.h"

// A matrix as LowerMatrix holds one (matrix/lower_matrix.h): diag[0..n],
// rowStart[0..n+1], offVal[0..nnz] and offCol[0..nnz], each row's columns
// ascending and below the diagonal.
struct LowerArrays {
  std::uint32_t n = 0;
  std::uint32_t nnz = 0;
  std::unique_ptr<double[]> diag;
  std::unique_ptr<std::int32_t[]> rowStart;
  std::unique_ptr<double[]> offVal;
  std::unique_ptr<std::int32_t[]> offCol;
};

// What reading a Matrix Market file made of it.
struct MarketRead {
  // The matrix, or the findings that say why there is none: one error, and
  // for a cell given twice a note at its first line.
  std::optional<LowerArrays> matrix;
  Findings findings;
  bool pattern = false;
  std::uint64_t zeros = 0;             // stored values exactly zero, diagonal too
  std::uint64_t diagonalNotGiven = 0;  // diagonal cells the file does not give: 0.0
  std::uint64_t leftOut = 0;           // with `lower`, entries above the diagonal
  // OUT written as the file was read (market_stream.h), when a TextOut was
  // given and the file is one that streams: then no matrix, but its order
  // and its entries below the diagonal.
  bool written = false;
  std::uint32_t n = 0;
  std::uint32_t nnz = 0;
  // How the work went: entries read on the crew's threads, over every pass;
  // the passes over the data (two for entries in row order); rounds of OUT
  // formatted on the crew, when written here.
  std::uint64_t entriesOnCrew = 0;
  unsigned passes = 0;
  std::uint64_t roundsOnCrew = 0;
};

// Reads the Matrix Market file `file`, a regular file, by `plan`, on `crew`
// (which may be empty):
//
//   1. the head (market_header.h);
//   2. every entry, counted into its row: the entries below the diagonal of
//      each row, and those above it;
//   3. the arrays made, every entry read again into its row's place and the
//      diagonal's values into the diagonal; then each row's columns sorted,
//      where they are not, and a cell given twice found;
//   4. for a general matrix, every entry above the diagonal held to the one
//      below that it mirrors, unless `lower` leaves them out.
//
// Given `out`, a file whose entries come in row order is written there as a
// matrix file as it is read (market_stream.h), rather than read into arrays.
//
// Memory runs out only as std::bad_alloc; a write to `out` that fails throws
// WriteFailed.
MarketRead readMarket(const std::filesystem::path& file, bool lower, const WorkPlan& plan,
                      WorkCrew& crew, TextOut* out = nullptr);
