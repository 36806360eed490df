#pragma once

#include <filesystem>
#include <string>

#include "check/check_texts.h"

// The message a run stops with on a fixture of the folders of refused files
// (mem_alloc_err, read_data_error): the folder's.
std::string refusalOfFixture(const std::filesystem::path& file);

// The message a run stops with on a file whose first error, in file order,
// is of this kind: the map from the check's errors to the run's refusals.
std::string refusalFor(Kind kind);
