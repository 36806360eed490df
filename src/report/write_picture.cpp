#include "report/write_picture.h"

#include <filesystem>
#include <fstream>

#include "matrix/lower_matrix.h"
#include "platform/output_file.h"
#include "platform/same_file.h"
#include "report/picture.h"
#include "report/png.h"
#include "report/zero_rings.h"
#include "texts/texts.h"

namespace {

// What was there before, past the `size` bytes just written, goes.
bool cutToLength(std::streamoff size) {
  std::error_code ec;
  const std::uintmax_t held = std::filesystem::file_size(kPictureFileName, ec);
  if (ec || held <= static_cast<std::uintmax_t>(size)) return true;
  std::filesystem::resize_file(kPictureFileName, static_cast<std::uintmax_t>(size), ec);
  return !ec;
}

}  // namespace

bool writePictureFile(const PictureGrid& grid, const std::filesystem::path& matrixFile) {
  // The rings of its zeros are made, as its grid was, before "output.png" is
  // opened: a picture that cannot be made (no memory) leaves an existing file
  // as it was.
  const PictureShape& shape = grid.shape();
  ZeroRings rings(grid.pixels(), shape);

  // Under its name there must not be the matrix file or the table (a hard or
  // symbolic link to either): writing the picture would destroy them.
  if (sameFile(kPictureFileName, matrixFile) ||
      sameFile(kPictureFileName, kTableFileName))
    return false;
  // Written over in place and cut to length afterwards rather than emptied
  // first: emptying it made ext4 wait for the table just written to reach
  // the disk (a tenth of a second after a table of 125 MB). Anything but a
  // regular file (a FIFO, a device) would not keep the picture, or would
  // wait for a reader.
  std::ofstream file;
  OutputOpen picture;
  picture.regularOnly = true;
  if (!openOutput(file, kPictureFileName, std::ios_base::binary, picture)) return false;
  PaletteImage image;
  image.grid = grid.pixels();
  image.columns = image.rows = shape.side;
  image.scale = shape.scale;
  image.palette = kPicturePalette;
  image.colours = kPictureClasses;
  if (!rings.empty())
    image.overlay = [&rings](std::uint32_t y, std::uint8_t* pixels) {
      rings.paint(y, pixels);
    };
  writePng(file, image);
  const std::streamoff size = file.tellp();
  file.close();
  return !file.fail() && cutToLength(size);
}

bool writePicture(const LowerMatrix& m, const WorkPlan& plan) {
  PictureGrid grid(m.n);
  classifyCells(m, grid, plan);
  return writePictureFile(grid, m.fileName);
}
