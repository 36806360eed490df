#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the tests find what they work on, as the build tells them.
const std::filesystem::path& sourceDir();  // the project's source tree
const std::filesystem::path& dataDir();    // tests/data: fixtures named after their cases
const std::filesystem::path& programPath();  // the built program

// The files in these folders (each under dataDir() unless it is absolute), or
// those of them with this extension (".dat"), in path order.
std::vector<std::filesystem::path> fixtureFiles(
    const std::vector<std::filesystem::path>& folders, const std::string& extension = "");
// A test's name for a fixture file, after its folder and its stem
// ("tables_example"), with '_' for anything but a letter or a digit.
std::string fixtureName(const std::filesystem::path& file);
