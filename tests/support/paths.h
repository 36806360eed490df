#pragma once

#include <filesystem>

// Where the tests find what they work on, as the build tells them.
const std::filesystem::path& sourceDir();  // the project's source tree
const std::filesystem::path& dataDir();    // tests/data: fixtures named after their cases
const std::filesystem::path& programPath();  // the built program
