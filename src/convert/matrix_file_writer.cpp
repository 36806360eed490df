/*
 * Formats a matrix's arrays as text: the order goes straight to `out`, and each later section
 * through a TextRounds, whose lambda formats items first to last - 1 and returns where its text
 * ends.
 */
#include "convert/matrix_file_writer.h"

namespace {

constexpr std::uint64_t kNumbersOnALine = 10;

// Item k of `count` in a section of numbers ten to a line ends with this.
char after(std::uint64_t k, std::uint64_t count) {
  // Of 12 items, k = 9 ends the first line and k = 11 the second; with 10, both tests meet at k =
  // 9.
  return k % kNumbersOnALine == kNumbersOnALine - 1 || k + 1 == count ? '\n' : ' ';
}

}  // namespace

std::uint64_t writeMatrixHead(std::uint32_t order, const double* diag,
                              const std::int32_t* rowStart, WorkCrew& crew,
                              const WorkPlan& plan, TextOut& out) {
  // Room for the longest value and its separator; a row start, at most 20 bytes, fits too.
  TextRounds rounds(crew, plan.writeShare, kValueBytes + 1);
  char line[kIntegerBytes + 1];
  char* end = putInteger(line, order);
  *end++ = '\n';
  out.write(line, static_cast<std::size_t>(end - line));

  const std::uint64_t n = order;
  rounds.write(
      n,
      [diag, n](std::uint64_t first, std::uint64_t last, char* to) {
        for (std::uint64_t k = first; k < last; ++k) {
          // The arrays count from 1. `after` takes k within the section, not the round, so line
          // breaks don't depend on how rounds are cut.
          to = putValue(to, diag[k + 1]);
          *to++ = after(k, n);
        }
        return to;
      },
      out);
  rounds.write(
      n + 1,
      [rowStart, n](std::uint64_t first, std::uint64_t last, char* to) {
        for (std::uint64_t k = first; k < last; ++k) {
          // Starts must not be negative: the cast would make -1 a 20-digit number.
          to = putInteger(to, static_cast<std::uint64_t>(rowStart[k + 1]));
          *to++ = after(k, n + 1);
        }
        return to;
      },
      out);
  return rounds.roundsOnCrew();
}

std::uint64_t writeMatrixFile(const LowerArrays& m, WorkCrew& crew, const WorkPlan& plan,
                              TextOut& out) {
  const std::uint64_t headRounds =
      writeMatrixHead(m.n, m.diag.get(), m.rowStart.get(), crew, plan, out);
  // A pair can take 47 bytes, more than the head's 26 per item.
  TextRounds rounds(crew, plan.writeShare, kPairBytes);
  const double* const values = m.offVal.get();
  const std::int32_t* const columns = m.offCol.get();
  rounds.write(
      m.nnz,
      [values, columns](std::uint64_t first, std::uint64_t last, char* to) {
        for (std::uint64_t k = first; k < last; ++k)
          to = putPair(to, values[k], columns[k]);
        return to;
      },
      out);
  return headRounds + rounds.roundsOnCrew();
}
