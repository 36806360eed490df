#include "report/write_picture.h"

#include <filesystem>

#include "matrix/lower_matrix.h"
#include "platform/output_file.h"
#include "platform/same_file.h"
#include "report/picture.h"
#include "report/png.h"
#include "report/zero_rings.h"

const char kPictureWritten[] = "picture is output.png\n";
const char kPictureWriteError[] = "output.png: write error\n";

namespace {

const char kPictureName[] = "output.png";

// What was there before, past the `size` bytes just written, goes.
bool cutToLength(std::streamoff size) {
  std::error_code ec;
  const std::uintmax_t held = std::filesystem::file_size(kPictureName, ec);
  if (ec || held <= static_cast<std::uintmax_t>(size)) return true;
  std::filesystem::resize_file(kPictureName, static_cast<std::uintmax_t>(size), ec);
  return !ec;
}

}  // namespace

void writePictureFile(const PictureGrid& grid, const std::filesystem::path& matrixFile,
                      std::ofstream& file) {
  // The rings of its zeros are made, as its grid was, before "output.png" is
  // opened: a picture that cannot be made (no memory) leaves an existing file
  // as it was.
  const PictureShape& shape = grid.shape();
  ZeroRings rings(grid.pixels(), shape);

  // Under its name there must not be the matrix file or the table (a hard or
  // symbolic link to either): writing the picture would destroy them.
  if (sameFile(kPictureName, matrixFile) || sameFile(kPictureName, "output.txt")) {
    file.setstate(std::ios::failbit);
    return;
  }
  // Written over in place and cut to length afterwards rather than emptied
  // first: emptying it made ext4 wait for the table just written to reach
  // the disk (a tenth of a second after a table of 125 MB). Anything but a
  // regular file (a FIFO, a device) would not keep the picture, or would
  // wait for a reader.
  OutputOpen picture;
  picture.regularOnly = true;
  if (!openOutput(file, kPictureName, std::ios_base::binary, picture)) {
    file.setstate(std::ios_base::failbit);
    return;
  }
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
  if (!file.fail() && !cutToLength(size)) file.setstate(std::ios::badbit);
}

void LowerMatrix::writePicture() {
  PictureGrid grid(n);
  classifyCells(*this, grid, plan_);
  writePictureFile(grid, fileName, pictureFile);
}
