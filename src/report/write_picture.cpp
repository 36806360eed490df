#include <memory>
#include <new>

#include "lower_matrix.h"
#include "picture.h"
#include "png.h"

void LowerMatrix::writePicture() {
  // The picture is made before "output.png" is opened: one that cannot be
  // made leaves an existing file as it was.
  const PictureShape shape = pictureShape(n);
  std::unique_ptr<std::uint8_t[]> grid(
      new (std::nothrow) std::uint8_t[std::size_t{shape.side} * shape.side]);
  bool made = false;
  if (grid) {
    try {
      classifyCells(*this, shape, grid.get());
      made = true;
    } catch (const std::bad_alloc&) {
    }
  }
  if (!made) {
    pictureFile.setstate(std::ios::failbit);
    return;
  }

  pictureFile.open("output.png", std::ios::binary);
  if (!pictureFile.is_open()) return;
  PaletteImage image;
  image.grid = grid.get();
  image.columns = image.rows = shape.side;
  image.scale = shape.scale;
  image.palette = kPicturePalette;
  image.colours = kPictureClasses;
  try {
    if (!writePng(pictureFile, image)) pictureFile.setstate(std::ios::badbit);
  } catch (const std::bad_alloc&) {
    pictureFile.setstate(std::ios::badbit);
  }
  pictureFile.close();
}
