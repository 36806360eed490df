#include "support/paths.h"

const std::filesystem::path& sourceDir() {
  static const std::filesystem::path dir = TRITABLE_SOURCE_DIR;
  return dir;
}

const std::filesystem::path& dataDir() {
  static const std::filesystem::path dir = sourceDir() / "tests" / "data";
  return dir;
}

const std::filesystem::path& programPath() {
  static const std::filesystem::path program = TRITABLE_EXE;
  return program;
}
