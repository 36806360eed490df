/*
 * Reduces a lower triangular matrix to a square grid of at most 1024 cells a side. pictureShape()
 * chooses how many matrix rows one cell stands for, and the PictureGrid constructor paints the
 * background. classifyCells() then draws the diagonal and the stored entries over it, in bands
 * shared among a crew or all on the calling thread.
 */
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

// The diagonal values and the stored entries of the matrix rows that the
// grid's rows first..last-1 stand for. Bands of rows are disjoint, so they
// can be drawn side by side.
void classifyBand(const LowerMatrix& m, PictureGrid& grid, std::uint32_t first,
                  std::uint32_t last) {
  const std::uint32_t block = grid.shape().block;
  // Matrix rows count from 1, grid rows from 0: with block 3, grid row 2 covers matrix rows 7 to
  // 9. The last block may be cut short by m.n.
  const std::uint64_t top = std::uint64_t{first} * block + 1;
  const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{last} * block, m.n);
  for (std::uint64_t i = top; i <= bottom; ++i) {
    grid.diagonal(i, m.diag[i]);
    for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k)
      grid.entry(i, m.offCol[k], m.offVal[k]);
  }
}

// Grid rows cut into `bands` bands of about the same number of entries.
std::vector<std::uint32_t> bandsByEntries(const LowerMatrix& m, const PictureShape& shape,
                                          unsigned bands) {
  auto entriesBefore = [&](std::uint32_t p) -> std::uint64_t {
    const std::uint64_t i = std::min<std::uint64_t>(std::uint64_t{p} * shape.block, m.n);
    // The entries of matrix rows 1 to i, which are those of the first p grid rows.
    return static_cast<std::uint64_t>(m.rowStart[i + 1] - m.rowStart[1]);
  };
  const std::uint64_t total = entriesBefore(shape.side);
  std::vector<std::uint32_t> bounds{0};
  std::uint32_t p = 0;
  for (unsigned b = 1; b < bands; ++b) {
    // With 100 entries and 4 bands the goals are 25, 50 and 75. p only moves forward, so the
    // bounds never decrease, but one heavy row can leave a band empty.
    const std::uint64_t goal = total * b / bands;
    while (p < shape.side && entriesBefore(p) < goal) ++p;
    bounds.push_back(p);
  }
  // Ending at side keeps trailing rows without entries in the last band; their diagonal must still
  // be drawn.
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
    // Rounded up, so that side stays within kMaxSide: n = 2500 gives block 3 and side 834. The sum
    // is taken in 64 bits because it could overflow 32.
    shape.block =
        static_cast<std::uint32_t>((std::uint64_t{n} + kMaxSide - 1) / kMaxSide);
    shape.side =
        static_cast<std::uint32_t>((std::uint64_t{n} + shape.block - 1) / shape.block);
  }
  return shape;
}

PictureGrid::PictureGrid(std::uint32_t n)
    : n_(n),
      shape_(pictureShape(n)),
      pixels_(new std::uint8_t[std::size_t{shape_.side} * shape_.side]) {
  const std::uint32_t side = shape_.side;
  for (std::uint32_t p = 0; p < side; ++p) {
    std::uint8_t* const row = pixels_.get() + std::size_t{p} * side;
    // Row p has p cells left of the diagonal; the diagonal cell itself starts as kAbove until
    // classifyBand() reaches it.
    std::memset(row, kEmptyBelow, p);
    std::memset(row + p, n_ == 0 ? kEmptyBelow : kAbove, side - p);
  }
}

void classifyCells(const LowerMatrix& m, PictureGrid& grid, const WorkPlan& plan) {
  const PictureShape& shape = grid.shape();
  const std::uint64_t entries =
      static_cast<std::uint64_t>(m.rowStart[m.n + 1] - m.rowStart[1]);
  if (plan.threads > 1 && entries >= plan.minPictureEntries) {
    WorkCrew crew(plan.threads);
    if (crew.size() > 0) {
      // One bound more than the crew has workers: worker w draws from bounds[w] up to bounds[w +
      // 1].
      const std::vector<std::uint32_t> bounds = bandsByEntries(m, shape, crew.size());
      const WorkCrew::Job drawing = [&](unsigned w) {
        classifyBand(m, grid, bounds[w], bounds[w + 1]);
      };
      crew.start(drawing);
      // When wait() returns false, the whole grid is drawn on this thread instead.
      if (crew.wait()) return;
    }
  }
  classifyBand(m, grid, 0, shape.side);
}
