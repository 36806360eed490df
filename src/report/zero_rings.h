#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/picture.h"

// Red rings that make stored zeros seen where the picture's cells are small.
// Where a grid pixel is shown as fewer than 7 x 7 image pixels, every red one
// (kStoredZero), the image pixels [x0, x1) x [y0, y1), gets a square outline
// two pixels wide and two pixels away from it: the pixels with
// x0 - 4 <= x < x1 + 4 and y0 - 4 <= y < y1 + 4 that are not in
// x0 - 2 <= x < x1 + 2, y0 - 2 <= y < y1 + 2, within the image. The rings go
// over the finished image in red, over every colour; the pixels between a
// zero and its ring keep their own.
class ZeroRings {
 public:
  // The rings of grid[side * side], a finished grid of `shape`. Holds
  // nothing, and takes no memory, when the cells are large or none is red.
  ZeroRings(const std::uint8_t* grid, const PictureShape& shape);

  bool empty() const { return around_.empty(); }

  // Paints red the ring pixels of image row y, pixels[side * scale].
  void paint(std::uint32_t y, std::uint8_t* pixels);

 private:
  using Word = std::uint64_t;

  void addRow(const std::uint8_t* cells, std::uint32_t r, Word* edges);

  std::uint32_t side_ = 0, scale_ = 1;
  std::size_t words_ = 0;  // words of one bitmap row, a bit for each image column
  // For each grid row, side * words_ words, the columns of its rings:
  // `around_` in the ring's rows above and below the zeros (each zero's
  // columns and four more each side), `beside_` in the rows from two above
  // the zeros to two below (the two columns two away from each zero, each
  // side).
  std::vector<Word> around_, beside_;
  std::vector<Word> mask_;  // the ring pixels of the row being painted
};
