#pragma once

#include <cstdint>
#include <memory>

class LowerMatrix;
struct WorkPlan;

// The picture of a matrix's pattern: a square grid of classes, one per cell of
// the matrix or, for large orders, one per square block of cells, row 1 at the
// top and column 1 at the left. The image shows each grid pixel as a square of
// scale x scale image pixels, so it is side * scale pixels each way.

// What a grid pixel shows, in priority order: a pixel that stands for a block
// takes the first class any of its cells has, so that one stored zero among
// many entries still shows. The value is also the pixel's palette index.
enum PictureClass : std::uint8_t {
  kStoredZero,   // a stored value, on or off the diagonal, that is exactly 0.0
  kStoredEntry,  // a stored off-diagonal value that is not zero
  kDiagonal,     // a diagonal value that is not zero
  kEmptyBelow,   // a cell of the lower triangle with nothing stored
  kAbove,        // a cell above the diagonal with nothing stored
  kPictureClasses
};

// Red, black, grey, white, light grey: the colour of each class, as R, G, B.
extern const std::uint8_t kPicturePalette[kPictureClasses][3];

// How cells, grid pixels and image pixels correspond for a matrix of order n:
//   n = 0:     a grid of one pixel (kEmptyBelow), scale 1;
//   n <= 1024: one grid pixel per cell, scale floor(1024 / n);
//   n > 1024:  one grid pixel per block of b x b cells, b = ceil(n / 1024),
//              side ceil(n / b) <= 1024 (the last blocks may be partial), scale 1.
struct PictureShape {
  std::uint32_t side = 1;   // grid pixels each way, 1..1024
  std::uint32_t block = 1;  // cells each way that one grid pixel stands for
  std::uint32_t scale = 1;  // image pixels each way for one grid pixel
};

PictureShape pictureShape(std::uint32_t n);

// The grid of a picture as it is drawn: every pixel starts as the class its
// cells have with nothing stored, and each stored value lowers its pixel to
// the value's class. Classes are a per-pixel minimum, so the values may come
// in any order: from a loaded matrix (classifyCells) or as a file is read.
class PictureGrid {
 public:
  // The grid of order n as with nothing stored: white below the diagonal,
  // light grey on and above it (n = 0: the one pixel white).
  explicit PictureGrid(std::uint32_t n);

  const PictureShape& shape() const { return shape_; }
  const std::uint8_t* pixels() const { return pixels_.get(); }

  // The diagonal value of row i, 1..n.
  void diagonal(std::uint64_t i, double value) {
    lower(i, i, value == 0.0 ? kStoredZero : kDiagonal);
  }
  // A stored entry of row i, 1..n, drawn at its stored column, above the
  // diagonal too; a column outside 1..n (0 for a pair the file did not
  // hold) is not drawn.
  void entry(std::uint64_t i, std::int32_t column, double value) {
    // Column 0 wraps round to past n and is left out with the others.
    const std::uint32_t j = static_cast<std::uint32_t>(column) - 1;
    if (j < n_) lower(i, std::uint64_t{j} + 1, value == 0.0 ? kStoredZero : kStoredEntry);
  }

 private:
  void lower(std::uint64_t i, std::uint64_t j, std::uint8_t c) {
    std::uint8_t& pixel =
        pixels_[(i - 1) / shape_.block * shape_.side + (j - 1) / shape_.block];
    if (c < pixel) pixel = c;
  }

  std::uint32_t n_;
  PictureShape shape_;
  std::unique_ptr<std::uint8_t[]> pixels_;  // side * side, row-major, grid row 0 first
};

// Draws m's diagonal and stored entries on a grid of its order. Rows of the
// grid are shared among the plan's threads when there are many entries.
void classifyCells(const LowerMatrix& m, PictureGrid& grid, const WorkPlan& plan);
