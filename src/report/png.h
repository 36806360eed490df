#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

// A grid of palette indices, each shown as a square of scale x scale pixels:
// columns * scale pixels wide, rows * scale high. `grid` holds columns * rows
// indices row by row, top row first, each below `colours`. An overlay, when
// there is one, paints over each row of pixels once the grid has drawn it.
struct PaletteImage {
  const std::uint8_t* grid = nullptr;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::uint32_t scale = 1;
  const std::uint8_t (*palette)[3] = nullptr;  // R, G, B of each index
  unsigned colours = 0;                        // 1..256
  // Given pixel row y (0 at the top) and its columns * scale indices, changes
  // any of them to other indices below `colours`.
  std::function<void(std::uint32_t y, std::uint8_t* pixels)> overlay;
};

// `image` made ready to be written as a PNG file: 8 bits a pixel, indexed
// colour, not interlaced, compressed by zlib. Everything the writing takes,
// the compressor and the rows of pixels, is had here, and memory that runs
// out, zlib's too, throws std::bad_alloc; write() takes none, so that a file
// gets no byte of an image that cannot be written whole.
class PngWriter {
 public:
  // `image` must live as long as the writer.
  explicit PngWriter(const PaletteImage& image);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Writes the PNG file to `out`, once; a failed write shows in out's state.
  void write(std::ostream& out);

 private:
  struct Parts;
  const PaletteImage& image_;
  std::unique_ptr<Parts> parts_;
};
