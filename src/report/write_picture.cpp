#include <filesystem>
#include <memory>

#include "matrix/lower_matrix.h"
#include "matrix/same_file.h"
#include "report/picture.h"
#include "report/png.h"
#include "report/zero_rings.h"

namespace {

const char kPictureName[] = "output.png";

// Opens "output.png" for writing from its start. An existing one is written
// over in place and cut to length afterwards: emptying it first, as opening
// for output alone does, made ext4 wait for the table just written to reach
// the disk (a tenth of a second after a table of 125 MB). A file that cannot
// be read is emptied all the same.
void openPicture(std::ofstream& file) {
  file.open(kPictureName, std::ios::in | std::ios::binary);
  if (file.is_open()) return;
  file.clear();
  file.open(kPictureName, std::ios::binary);
}

// What was there before, past the `size` bytes just written, goes.
bool cutToLength(std::streamoff size) {
  std::error_code ec;
  const std::uintmax_t held = std::filesystem::file_size(kPictureName, ec);
  // Not a regular file (a device, say): there is nothing to cut.
  if (ec || held <= static_cast<std::uintmax_t>(size)) return true;
  std::filesystem::resize_file(kPictureName, static_cast<std::uintmax_t>(size), ec);
  return !ec;
}

}  // namespace

void LowerMatrix::writePicture() {
  // The picture, its grid and the rings of its zeros, is made before
  // "output.png" is opened: one that cannot be made (no memory) leaves an
  // existing file as it was.
  const PictureShape shape = pictureShape(n);
  std::unique_ptr<std::uint8_t[]> grid(
      new std::uint8_t[std::size_t{shape.side} * shape.side]);
  classifyCells(*this, shape, grid.get(), plan_);
  ZeroRings rings(grid.get(), shape);

  // Under its name there must not be the matrix file or the table (a hard or
  // symbolic link to either): writing the picture would destroy them.
  if (sameFile(kPictureName, fileName) || sameFile(kPictureName, "output.txt")) {
    pictureFile.setstate(std::ios::failbit);
    return;
  }
  openPicture(pictureFile);
  if (!pictureFile.is_open()) return;
  PaletteImage image;
  image.grid = grid.get();
  image.columns = image.rows = shape.side;
  image.scale = shape.scale;
  image.palette = kPicturePalette;
  image.colours = kPictureClasses;
  if (!rings.empty())
    image.overlay = [&rings](std::uint32_t y, std::uint8_t* pixels) {
      rings.paint(y, pixels);
    };
  writePng(pictureFile, image);
  const std::streamoff size = pictureFile.tellp();
  pictureFile.close();
  if (!pictureFile.fail() && !cutToLength(size)) pictureFile.setstate(std::ios::badbit);
}
