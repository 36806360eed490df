/*
 * File helpers for tests: whole-file reads and writes, back-dated files, exponents in the
 * platform's style, and temporary directories that their destructors remove.
 */
#include "support/files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  // A missing or empty file inserts nothing, so both give an empty string.
  text << in.rdbuf();
  return text.str();
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

fs::file_time_type writeEarlier(const fs::path& path, const std::string& text) {
  writeText(path, text);
  const fs::file_time_type stamp = fs::last_write_time(path) - std::chrono::hours(1);
  fs::last_write_time(path, stamp);
  return stamp;
}

std::string platformExponents(const std::string& text) {
  std::ostringstream probe;
  probe << std::scientific << std::setprecision(1) << 4.0;
  if (probe.str() == "4.0e+00") return text;
  static const std::regex twoDigits(R"(([0-9]\.[0-9][eE][+-])([0-9]{2})\b)");
  // The group is written $01 because $10 would mean group ten: 1.5e+07 becomes 1.5e+007. The \b
  // leaves exponents of three digits alone.
  return std::regex_replace(text, twoDigits, "$010$2");
}

namespace {

fs::path makeFreshDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    fs::path dir = fs::temp_directory_path() / ("tritable-test-" + std::to_string(stamp) +
                                                "-" + std::to_string(counter++));
    // False means the name is already taken, so the loop tries the next counter value; other
    // failures throw.
    if (fs::create_directory(dir)) return dir;
  }
}

}  // namespace

TempDir::TempDir() : dir_(makeFreshDir()) {}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

ScratchDir::ScratchDir() : previous_(fs::current_path()), dir_(makeFreshDir()) {
  fs::current_path(dir_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Leaves the directory before removing it, since Windows refuses to delete a current directory.
  // The error codes keep the destructor from throwing.
  fs::current_path(previous_, ignored);
  fs::remove_all(dir_, ignored);
}
