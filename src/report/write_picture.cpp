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

namespace fs = std::filesystem;

// Whether the picture's name reaches a file the program reads or writes (a
// hard or symbolic link to one): the matrix file drawn, "filematr.dat",
// which a run reads whatever file the check was given, or the table.
// Writing the picture would destroy it.
bool namesAnotherFile(const fs::path& picture, const fs::path& matrixFile) {
  for (const fs::path& other :
       {matrixFile, fs::path(kMatrixFileName), fs::path(kTableFileName)})
    if (sameFile(picture, other)) return true;
  return false;
}

// What was there before, past the `size` bytes just written, goes.
bool cutToLength(const fs::path& picture, std::streamoff size) {
  std::error_code ec;
  const std::uintmax_t held = fs::file_size(picture, ec);
  if (ec || held <= static_cast<std::uintmax_t>(size)) return true;
  fs::resize_file(picture, static_cast<std::uintmax_t>(size), ec);
  return !ec;
}

}  // namespace

bool writePictureFile(const PictureGrid& grid, const fs::path& matrixFile) {
  // Everything the picture takes, the rings of its zeros and the encoder,
  // is had, as its grid was, before "output.png" is opened: a picture that
  // cannot be made (no memory) leaves an existing file as it was.
  const PictureShape& shape = grid.shape();
  ZeroRings rings(grid.pixels(), shape);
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
  PngWriter png(image);
  const fs::path picture(kPictureFileName);

  if (namesAnotherFile(picture, matrixFile)) return false;
  // Written over in place and cut to length afterwards rather than emptied
  // first: emptying it made ext4 wait for the table just written to reach
  // the disk (a tenth of a second after a table of 125 MB). Anything but a
  // regular file (a FIFO, a device) would not keep the picture, or would
  // wait for a reader.
  std::ofstream file;
  OutputOpen how;
  how.regularOnly = true;
  if (!openOutput(file, kPictureFileName, std::ios_base::binary, how)) return false;
  png.write(file);
  const std::streamoff size = file.tellp();
  file.close();
  return !file.fail() && cutToLength(picture, size);
}

bool writePicture(const LowerMatrix& m, const WorkPlan& plan) {
  PictureGrid grid(m.n);
  classifyCells(m, grid, plan);
  return writePictureFile(grid, fs::u8path(m.fileName));
}
