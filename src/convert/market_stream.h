#pragma once

#include "convert/market_data.h"
#include "convert/market_header.h"
#include "convert/market_reader.h"
#include "convert/text_out.h"
#include "work/work_crew.h"
#include "work/work_plan.h"

// A coordinate file whose entries below the diagonal come in row order, each
// row's columns ascending, as those of a file written from compressed rows
// do, goes to the matrix file without its entries held in arrays, in two
// readings:
//
//   1. the rows: the values skipped but the diagonal's; each row's start, the
//      diagonal, and whether the file is such a file at all;
//   2. the head written; then each batch's pairs formatted by the threads that
//      read them and written while the next batch is read.
//
// So OUT is written as IN is read, rather than after it. Anything else the
// first reading meets (a fault, entries out of order, a cell given twice, a
// general matrix's entries above the diagonal to be held to those below)
// leaves the file to be read into arrays, which finds and says it all; the
// second reading finds only what the first skipped, the values, and a file
// changed in between.
enum class Streamed {
  kWritten,         // OUT holds the matrix, `read` what it is
  kRefused,         // `read` holds why not; OUT is not to be kept
  kRowsOutOfOrder,  // nothing written: rows out of order
  kNotStreamed,     // nothing written: any other reason
};
Streamed streamInRowOrder(MarketData& data, const MarketHeader& header, bool lower,
                          WorkCrew& crew, const WorkPlan& plan, TextOut& out,
                          MarketRead& read);
