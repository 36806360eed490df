#include "report/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "matrix/lower_matrix.h"
#include "work/work_crew.h"
#include "work/work_plan.h"

const std::uint8_t kPicturePalette[kPictureClasses][3] = {
    {0xE0, 0x00, 0x00},  // kStoredZero: red
    {0x00, 0x00, 0x00},  // kStoredEntry: black
    {0x80, 0x80, 0x80},  // kDiagonal: grey
    {0xFF, 0xFF, 0xFF},  // kEmptyBelow: white
    {0xE8, 0xE8, 0xE8},  // kAbove: light grey
};

namespace {

constexpr std::uint32_t kMaxSide = 1024;

// The grid's rows first..last-1 and the matrix rows they stand for: first the
// class every cell of a pixel has without its entries, then the diagonal
// values and the stored entries of those rows. Bands of rows are disjoint, so
// they can be drawn side by side.
void classifyBand(const LowerMatrix& m, const PictureShape& shape, std::uint8_t* grid,
                  std::uint32_t first, std::uint32_t last) {
  const std::uint32_t side = shape.side, block = shape.block, n = m.n;
  for (std::uint32_t p = first; p < last; ++p) {
    std::uint8_t* const row = grid + std::size_t{p} * side;
    std::memset(row, kEmptyBelow, p);
    std::memset(row + p, kAbove, side - p);
    const std::uint64_t top = std::uint64_t{p} * block + 1;
    const std::uint64_t bottom = std::min<std::uint64_t>(top + block - 1, n);
    for (std::uint64_t i = top; i <= bottom; ++i) {
      const std::uint8_t diagonal = m.diag[i] == 0.0 ? kStoredZero : kDiagonal;
      row[p] = std::min(row[p], diagonal);
      for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
        // Column 0 wraps round to past n and is left out with any other
        // column outside 1..n.
        const std::uint32_t j = static_cast<std::uint32_t>(m.offCol[k]) - 1;
        if (j >= n) continue;
        std::uint8_t& pixel = row[j / block];
        const std::uint8_t entry = m.offVal[k] == 0.0 ? kStoredZero : kStoredEntry;
        pixel = std::min(pixel, entry);
      }
    }
  }
}

// Grid rows cut into `bands` bands of about the same number of entries.
std::vector<std::uint32_t> bandsByEntries(const LowerMatrix& m, const PictureShape& shape,
                                          unsigned bands) {
  auto entriesBefore = [&](std::uint32_t p) -> std::uint64_t {
    const std::uint64_t i = std::min<std::uint64_t>(std::uint64_t{p} * shape.block, m.n);
    return static_cast<std::uint64_t>(m.rowStart[i + 1] - m.rowStart[1]);
  };
  const std::uint64_t total = entriesBefore(shape.side);
  std::vector<std::uint32_t> bounds{0};
  std::uint32_t p = 0;
  for (unsigned b = 1; b < bands; ++b) {
    const std::uint64_t goal = total * b / bands;
    while (p < shape.side && entriesBefore(p) < goal) ++p;
    bounds.push_back(p);
  }
  bounds.push_back(shape.side);
  return bounds;
}

}  // namespace

PictureShape pictureShape(std::uint32_t n) {
  PictureShape shape;
  if (n == 0) return shape;
  if (n <= kMaxSide) {
    shape.side = n;
    shape.scale = kMaxSide / n;
  } else {
    shape.block =
        static_cast<std::uint32_t>((std::uint64_t{n} + kMaxSide - 1) / kMaxSide);
    shape.side =
        static_cast<std::uint32_t>((std::uint64_t{n} + shape.block - 1) / shape.block);
  }
  return shape;
}

void classifyCells(const LowerMatrix& m, const PictureShape& shape, std::uint8_t* grid,
                   const WorkPlan& plan) {
  if (m.n == 0) {
    grid[0] = kEmptyBelow;
    return;
  }
  const std::uint64_t entries =
      static_cast<std::uint64_t>(m.rowStart[m.n + 1] - m.rowStart[1]);
  if (plan.threads > 1 && entries >= plan.minPictureEntries) {
    WorkCrew crew(plan.threads);
    if (crew.size() > 0) {
      const std::vector<std::uint32_t> bounds = bandsByEntries(m, shape, crew.size());
      const WorkCrew::Job drawing = [&](unsigned w) {
        classifyBand(m, shape, grid, bounds[w], bounds[w + 1]);
      };
      crew.start(drawing);
      if (crew.wait()) return;
    }
  }
  classifyBand(m, shape, grid, 0, shape.side);
}
