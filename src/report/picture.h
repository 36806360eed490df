#pragma once

#include <cstdint>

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

// Fills grid[side * side] (row-major, grid row 0 first) with the classes of
// m's cells, in one pass over the diagonal and the stored entries. An entry is
// drawn at its row and its stored column, above the diagonal too; column 0
// (a pair the file did not hold) is not drawn. Rows of the grid are shared
// among the plan's threads when there are many entries.
void classifyCells(const LowerMatrix& m, const PictureShape& shape, std::uint8_t* grid,
                   const WorkPlan& plan);
