#pragma once

#include <filesystem>
#include <fstream>

#include "report/picture.h"

// What a run, or a check, prints once the picture is all on disk, and when
// it is not.
extern const char kPictureWritten[];     // "picture is output.png\n"
extern const char kPictureWriteError[];  // "output.png: write error\n"

// Writes the finished grid to "output.png" through `file` and closes it;
// `file` has failed when the picture is not all on disk. Under that name
// there must not be `matrixFile` or "output.txt" (a hard or symbolic link to
// either): the picture would destroy them, so it is then not written.
void writePictureFile(const PictureGrid& grid, const std::filesystem::path& matrixFile,
                      std::ofstream& file);
