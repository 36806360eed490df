/*
 * Loads a matrix file through LowerMatrix in a directory of its own and copies out what it holds,
 * so that two loads can be compared, put in column order and printed. When the constructor throws
 * FatalStop, the result carries the message and its other fields stay empty.
 */
#include "support/loaded_matrix.h"

#include <algorithm>
#include <utility>

#include "matrix/lower_matrix.h"
#include "support/bits.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"

LoadedMatrix loadMatrix(const fs::path& file) {
  // Made absolute first: ScratchDir changes the working directory, and a relative path would then
  // point elsewhere.
  const fs::path from = fs::absolute(file);
  ScratchDir dir;
  fs::copy_file(from, "filematr.dat");
  LoadedMatrix loaded;
  try {
    const LowerMatrix m(WorkPlan{});
    loaded.n = m.n;
    for (std::uint64_t i = 1; i <= m.n; ++i) loaded.diag.push_back(bits(m.diag[i]));
    // Row starts are taken from slots 1..n+1, which makes n + 1 of them, while the entries count
    // from 0.
    loaded.rowStart.assign(m.rowStart + 1, m.rowStart + m.n + 2);
    for (std::uint32_t k = 0; k < m.nnz; ++k) loaded.values.push_back(bits(m.offVal[k]));
    loaded.columns.assign(m.offCol, m.offCol + m.nnz);
  } catch (const FatalStop& stop) {
    loaded.refusal = stop.message;
  }
  return loaded;
}

LoadedMatrix inColumnOrder(LoadedMatrix m) {
  for (std::uint32_t i = 0; i < m.n; ++i) {
    const auto first = static_cast<std::size_t>(m.rowStart[i]);
    const auto last = static_cast<std::size_t>(m.rowStart[i + 1]);
    std::vector<std::pair<std::int32_t, std::uint64_t>> row;
    for (std::size_t k = first; k < last; ++k)
      row.emplace_back(m.columns[k], m.values[k]);
    // Stable, so entries that repeat a column keep their order as loaded, and loads that differ in
    // that order stay different.
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = first; k < last; ++k) {
      m.columns[k] = row[k - first].first;
      m.values[k] = row[k - first].second;
    }
  }
  return m;
}

bool operator==(const LoadedMatrix& a, const LoadedMatrix& b) {
  return a.refusal == b.refusal && a.n == b.n && a.diag == b.diag &&
         a.rowStart == b.rowStart && a.values == b.values && a.columns == b.columns;
}

std::ostream& operator<<(std::ostream& out, const LoadedMatrix& m) {
  if (!m.refusal.empty()) return out << "refused: " << m.refusal;
  out << "order " << m.n << ", diagonal";
  // std::hex stays set on a stream, so std::dec follows before other numbers are written.
  for (const std::uint64_t d : m.diag) out << ' ' << std::hex << d << std::dec;
  out << ", row starts";
  for (const std::int32_t s : m.rowStart) out << ' ' << s;
  out << ", entries";
  for (std::size_t k = 0; k < m.values.size(); ++k)
    out << ' ' << std::hex << m.values[k] << std::dec << '/' << m.columns[k];
  return out;
}
