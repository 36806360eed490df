#pragma once

#include <filesystem>

#include "report/picture.h"

class LowerMatrix;
struct WorkPlan;

// Writes the finished grid to "output.png"; true when the picture is all on
// disk. Under that name there must not be a file the program reads or
// writes: `matrixFile`, "filematr.dat" or "output.txt" (a hard or symbolic
// link to one); the picture would destroy it, so it is then not written.
// Memory that runs out for it throws std::bad_alloc before "output.png" is
// opened.
bool writePictureFile(const PictureGrid& grid, const std::filesystem::path& matrixFile);

// The picture of a loaded matrix (picture.h), its grid drawn by `plan`, as
// above. Memory that runs out for it throws std::bad_alloc before
// "output.png" is opened.
bool writePicture(const LowerMatrix& m, const WorkPlan& plan);
