/*
 * Turns byte offsets of a file into lines and columns, and fetches short pieces of text from it.
 * PlaceReader goes forward a block at a time and carries its line count from one placeOf call to
 * the next, so ascending offsets share one pass. Its textAt answers from the block that placeOf
 * left in memory and otherwise falls back to the free function, which opens the file again.
 * integerAt, wordStart and bytesAt each open the file for themselves and seek, sharing no state
 * with a reader.
 */
#include "check/places.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "matrix/characters.h"
#include "matrix/number_scanner.h"
#include "platform/text_mode.h"

namespace {

constexpr std::size_t kBlock = 1 << 20;

std::ifstream openAt(const std::filesystem::path& file, std::uint64_t offset) {
  std::ifstream in(file, std::ios_base::in | textFileMode());
  in.seekg(static_cast<std::streamoff>(offset));
  return in;
}

}  // namespace

bool rereadable(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

PlaceReader::PlaceReader(const std::filesystem::path& file)
    : file_(file),
      in_(file, std::ios_base::in | textFileMode()),
      block_(new char[kBlock]) {}

PlaceReader::~PlaceReader() = default;

// Replaces the block by the next one. base_ moves on by the old size before that size is
// overwritten; at the end of the file size_ becomes 0, so further calls leave base_ where it is.
bool PlaceReader::fill() {
  base_ += size_;
  in_.read(block_.get(), kBlock);
  size_ = static_cast<std::size_t>(in_.gcount());
  if (!started_) {
    started_ = true;
    // The byte order mark is not part of the first line's columns.
    if (size_ >= 3 && std::memcmp(block_.get(), "\xEF\xBB\xBF", 3) == 0) lineStart_ = 3;
  }
  return size_ > 0;
}

Place PlaceReader::placeOf(std::uint64_t offset) {
  if (offset < counted_) return PlaceReader(file_).placeOf(offset);
  while (counted_ < offset) {
    if (counted_ == base_ + size_ && !fill()) break;
    const char* const first = block_.get() + (counted_ - base_);
    const char* const last = block_.get() + (std::min(offset, base_ + size_) - base_);
    line_ += static_cast<std::uint64_t>(std::count(first, last, '\n'));
    for (const char* p = last; p != first; --p) {
      if (p[-1] == '\n') {
        lineStart_ = base_ + static_cast<std::uint64_t>(p - block_.get());
        break;
      }
    }
    counted_ = base_ + static_cast<std::uint64_t>(last - block_.get());
  }
  Place place;
  place.line = line_;
  // An offset inside the byte order mark lies before lineStart_, where the unsigned subtraction
  // would wrap.
  place.column = offset >= lineStart_ ? offset - lineStart_ + 1 : 1;
  return place;
}

std::string PlaceReader::textAt(std::uint64_t offset, bool& cut) {
  // The block holds all that may be shown, and the byte after it.
  if (offset < base_ || offset + kFoundBytes + 1 > base_ + size_)
    return ::textAt(file_, offset, cut);
  const char* const bytes = block_.get() + (offset - base_);
  const std::size_t size = textLength(bytes, kFoundBytes + 1);
  std::size_t length = 0;
  while (length < size && !isSpace(bytes[length])) ++length;
  // One byte more than may be shown was looked at: a length of 21 means that the word goes on
  // after the 20 returned.
  cut = length > kFoundBytes;
  return std::string(bytes, std::min(length, kFoundBytes));
}

std::vector<Place> locate(const std::filesystem::path& file,
                          const std::vector<std::uint64_t>& offsets) {
  std::vector<Place> places;
  if (offsets.empty()) return places;
  PlaceReader lines(file);
  for (const std::uint64_t offset : offsets) places.push_back(lines.placeOf(offset));
  return places;
}

std::string textAt(const std::filesystem::path& file, std::uint64_t offset, bool& cut) {
  std::ifstream in = openAt(file, offset);
  char bytes[kFoundBytes + 1];
  in.read(bytes, sizeof bytes);
  const std::size_t size = textLength(bytes, static_cast<std::size_t>(in.gcount()));
  std::size_t length = 0;
  while (length < size && !isSpace(bytes[length])) ++length;
  cut = length > kFoundBytes;
  return std::string(bytes, std::min(length, kFoundBytes));
}

std::uint64_t integerAt(const std::filesystem::path& file, std::uint64_t from,
                        std::uint64_t skip, std::size_t blockSize) {
  std::ifstream in = openAt(file, from);
  NumberScanner numbers(in, blockSize);
  std::int32_t value = 0;
  // A skip of 0 still extracts once. The scanner counts from where its stream began, so `from` is
  // added back below.
  for (std::uint64_t k = 0; k <= skip; ++k) numbers >> value;
  return from + numbers.lastStart();
}

std::uint64_t wordStart(const std::filesystem::path& file, std::uint64_t at,
                        std::uint64_t floor) {
  constexpr std::size_t kStep = 4096;
  std::ifstream in(file, std::ios_base::in | textFileMode());
  char bytes[kStep];
  while (at > floor) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kStep, at - floor));
    in.seekg(static_cast<std::streamoff>(at - size));
    in.read(bytes, static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return at;
    // `at` steps down together with k, so it is right whenever the loop returns. In "12 345" with
    // `at` 5 and floor 0 it passes '4' and '3', meets the blank at offset 2 and returns 3.
    for (std::size_t k = size; k > 0; --k, --at)
      if (isSpace(bytes[k - 1])) return at;
  }
  return floor;
}

std::string bytesAt(const std::filesystem::path& file, std::uint64_t from,
                    std::size_t count) {
  std::ifstream in = openAt(file, from);
  std::string bytes(count, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}
