#pragma once

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// The whole file as text ("" when it cannot be read); text mode, so the
// platform's line ends read as '\n'.
std::string readText(const fs::path& path);
// The whole file as it is on disk ("" when it cannot be read).
std::string readBytes(const fs::path& path);
void writeText(const fs::path& path, const std::string& text);
// Writes `text` dated an hour back, so that any later write shows in the
// file's time; returns that time.
fs::file_time_type writeEarlier(const fs::path& path, const std::string& text);

// The table text as this platform's streams write it: expected tables are kept
// with two exponent digits, and some runtimes write three.
std::string platformExponents(const std::string& text);

// A fresh empty directory that is the working directory for the life of the
// object; the previous one is restored and the directory removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return dir_; }

 private:
  fs::path previous_;
  fs::path dir_;
};

// A fresh empty directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};
