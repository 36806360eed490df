#include <iomanip>
#include <iostream>

#include "lower_matrix.h"

namespace {

const char kBlankCell[] = "          ";
const char kZeroError[] = " = 0.0 - error!!!!!!!!!!!!!!!!\n";

}  // namespace

void LowerMatrix::writeTable() {
  for (std::uint64_t k = 0; k <= n; ++k) outFile << std::setw(10) << k;
  outFile << std::endl;

  outFile << std::setprecision(1) << std::scientific;
  for (std::uint32_t i = 1; i <= n; ++i) {
    outFile << std::nouppercase << std::setw(10) << i;
    std::uint32_t pos = 1;
    for (std::int32_t k = rowStart[i]; k < rowStart[i + 1]; ++k) {
      const auto j = static_cast<std::uint32_t>(offCol[k]);
      const double v = offVal[k];
      // Reported before the cell is written; the value still goes in the table.
      if (v == 0.0) std::cout << "/nA" << i << ',' << j << kZeroError;
      for (; pos < j; ++pos) outFile << kBlankCell;
      outFile << std::setw(10) << v;
      pos = j + 1;
    }
    for (; pos < i; ++pos) outFile << kBlankCell;
    if (diag[i] == 0.0) std::cout << "/nD" << i << ',' << i << kZeroError;
    outFile << std::uppercase << std::setw(10) << diag[i] << std::endl;
  }

  outFile << "\n\n\n close the window to continue\n";
  outFile.close();
}
