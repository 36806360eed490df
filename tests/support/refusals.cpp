/*
 * Maps a fixture's folder name or an error kind to the expected refusal text; whatever is not
 * singled out gets kReadDataError.
 */
#include "support/refusals.h"

#include "support/texts.h"

std::string refusalOfFixture(const std::filesystem::path& file) {
  return file.parent_path().filename() == "mem_alloc_err" ? kMemAllocError
                                                          : kReadDataError;
}

std::string refusalFor(Kind kind) {
  if (kind == Kind::kOpen) return kMatrixOpenError;
  return kind == Kind::kTooLarge ? kMemAllocError : kReadDataError;
}
