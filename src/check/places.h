#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Byte offsets of a file turned into places for people, only once there is
// something to report: the check keeps offsets, and reads the file again for
// the lines of those it shows.

// A line counts line feeds before it, from 1 (a lone CR is no line break);
// a column counts bytes from the last line feed, from 1, the byte order mark
// not counted.
struct Place {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// Whether `file` can be read again for the places of its findings: only a
// regular file can (a pipe or a device gives its text once).
bool rereadable(const std::filesystem::path& file);

// The places of offsets that ascend, the file read forward once, a block at
// a time, however many places are asked for: an offset behind the last one
// asked for is had by a reading of its own from the start.
class PlaceReader {
 public:
  explicit PlaceReader(const std::filesystem::path& file);
  ~PlaceReader();

  Place placeOf(std::uint64_t offset);
  // As textAt(file, offset, cut), from the block at hand when it holds all
  // of it: that of the offset last placed, as a rule.
  std::string textAt(std::uint64_t offset, bool& cut);

 private:
  bool fill();

  const std::filesystem::path file_;
  std::ifstream in_;
  std::unique_ptr<char[]> block_;
  std::uint64_t base_ = 0;     // the offset of block_[0]
  std::size_t size_ = 0;       // bytes in block_
  std::uint64_t counted_ = 0;  // bytes looked at
  std::uint64_t line_ = 1;
  std::uint64_t lineStart_ = 0;  // the offset of the line's first byte
  bool started_ = false;
};

// The places of `offsets`, which ascend, reading the file up to the last.
std::vector<Place> locate(const std::filesystem::path& file,
                          const std::vector<std::uint64_t>& offsets);

// The text at `offset` up to the next whitespace, at most kFoundBytes of it,
// ending where the text of the file ends; `cut` when there was more.
constexpr std::size_t kFoundBytes = 20;
std::string textAt(const std::filesystem::path& file, std::uint64_t offset, bool& cut);

// Where extraction `skip` (from 0) of 32-bit integers begins when the file
// is read by the number scanner from `from`, where one began before.
std::uint64_t integerAt(const std::filesystem::path& file, std::uint64_t from,
                        std::uint64_t skip, std::size_t blockSize);

// Where the word holding offset `at` begins: after the last whitespace
// before `at`, and not before `floor`.
std::uint64_t wordStart(const std::filesystem::path& file, std::uint64_t at,
                        std::uint64_t floor);
// The file's bytes from `from`, `count` of them at most.
std::string bytesAt(const std::filesystem::path& file, std::uint64_t from,
                    std::size_t count);
