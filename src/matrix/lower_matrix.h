#pragma once

#include <cstdint>
#include <fstream>
#include <optional>

#include "matrix/matrix_walk.h"
#include "work/work_plan.h"

class Progress;

// The one matrix of a run, loaded from its matrix file ("filematr.dat" unless
// the run names another): a square matrix of order
// n given by its diagonal and the stored entries of its strictly lower triangle
// in compressed rows. Rows and columns are numbered from 1, entry positions from
// 0. The entries of row i sit at positions rowStart[i] <= k < rowStart[i+1].
//
// A constructed object is always completely loaded and checked: row starts lie
// in 0..nnz and never decrease, columns lie in 0..n, nnz <= n(n-1)/2. Columns
// out of order, or 0 for pairs the file did not hold, are accepted as stored.
class LowerMatrix {
 public:
  // Opens the matrix file `file` (in UTF-8; by default "filematr.dat") and
  // "output.txt" and loads the whole matrix; any failure ends the process
  // with a fatal stop, whose message names `file` where it names the matrix
  // file (printable.h). A name that fileName cannot hold is not opened: its
  // open error names it whole. The plan shares the load and the writing
  // among threads: the run passes the machine's, tests their own. How far
  // the reading and the writing have come is shown on `progress`, if any.
  explicit LowerMatrix(const WorkPlan& plan, Progress* progress = nullptr);
  LowerMatrix(const WorkPlan& plan, Progress* progress, const char* file);
  ~LowerMatrix();
  LowerMatrix(const LowerMatrix&) = delete;
  LowerMatrix& operator=(const LowerMatrix&) = delete;

  // Writes the triangle table to outFile, reports stored zeros on the console
  // and closes outFile.
  void writeTable();
  // Shows "output.txt" in the system's text viewer and waits until it ends.
  void showTable();

  char fileName[512];     // the matrix file's name, "filematr.dat" or the run's
  std::ifstream inFile;   // open on fileName for the object's whole life
  std::ofstream outFile;  // open on "output.txt" until writeTable closes it
  std::uint32_t n = 0;    // order: rows = columns = n
  std::uint32_t nnz = 0;  // stored off-diagonal entries, = rowStart[n+1]

  double* diag = nullptr;    // n+1: diag[i] of row i = 1..n; [0] is 0.0
  double* offVal = nullptr;  // nnz+1: value at position k = 0..nnz-1; [nnz] is 0.0
  std::int32_t* rowStart =
      nullptr;  // n+2: first position of row i = 1..n; [n+1] = nnz, [0] = 0
  std::int32_t* offCol = nullptr;  // nnz+1: column (1-based) at position k; [nnz] is 0

 private:
  bool readEntries();
  void release();

  const WorkPlan plan_;
  Progress* const progress_;
  MatrixWalk walk{inFile, plan_};  // reads inFile's sections in turn
};
