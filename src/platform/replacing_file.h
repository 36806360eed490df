#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// A file written whole before it takes the place of `target`: it is made in
// target's folder under a name of its own and renamed over target only once
// it is complete, so that a failure anywhere leaves target as it was. A file
// that does not take target's place is removed when the object goes.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the new, empty file beside `target`; false when it cannot be made.
  bool create(const std::filesystem::path& target);
  // All `size` bytes, or false.
  bool write(const char* data, std::size_t size);
  // Text to be written from where it is.
  struct Piece {
    const char* data = nullptr;
    std::size_t size = 0;
  };
  // All the pieces' bytes, in order, or false; where the system can, many
  // pieces to a call, up to about a MiB: a write that took them one at a
  // time took the file's pages in smaller pieces, and twice the time.
  bool write(const Piece* pieces, std::size_t count);
  // Closes the file, which stays under its own name until the object goes;
  // false when what was written may not all be on disk.
  bool close();
  // Closes the file and renames it over target; false, with target as it
  // was, when either fails.
  bool replace();
  // The file's own name, while it has one.
  const std::filesystem::path& path() const { return path_; }

 private:
  void discard();

  std::filesystem::path target_;
  std::filesystem::path path_;
  std::intptr_t handle_ = -1;  // the platform's handle of the open file, or -1
  bool failed_ = false;        // a write failed
};
