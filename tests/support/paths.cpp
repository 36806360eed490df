/*
 * Hands out paths that the build fixes as macros, and lists and names the fixture files found
 * under them.
 */
#include "support/paths.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

const fs::path& sourceDir() {
  static const fs::path dir = TRITABLE_SOURCE_DIR;
  return dir;
}

const fs::path& dataDir() {
  static const fs::path dir = sourceDir() / "tests" / "data";
  return dir;
}

const fs::path& programPath() {
  static const fs::path program = TRITABLE_EXE;
  return program;
}

std::vector<fs::path> fixtureFiles(const std::vector<fs::path>& folders,
                                   const std::string& extension) {
  std::vector<fs::path> files;
  for (const fs::path& folder : folders)
    for (const auto& entry : fs::directory_iterator(dataDir() / folder))
      if (extension.empty() || entry.path().extension() == extension)
        files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes the list repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string fixtureName(const fs::path& file) {
  std::string name = file.parent_path().filename().string() + "_" + file.stem().string();
  // The cast is needed because isalnum is undefined for negative char values. tables/a-1.dat
  // becomes tables_a_1.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
