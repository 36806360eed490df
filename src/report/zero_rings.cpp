#include "report/zero_rings.h"

#include <algorithm>

namespace {

// Cells of this many pixels or more show by themselves.
constexpr std::uint32_t kCellSeenAlone = 7;
// Pixels between a zero and its ring, and the ring's width.
constexpr std::uint32_t kRingGap = 2, kRingWidth = 2;
constexpr std::uint32_t kRingReach = kRingGap + kRingWidth;

constexpr unsigned kWordBits = 64;

// Whether cells[0, count) holds a red one: kStoredZero is the first class,
// so the least. Not memchr: the Windows runtime's may look at a byte at a
// time, as Wine's does, which made a picture without zeros pay 0.7 ms for
// its 1 MiB grid there; the least of the bytes is found many bytes a step.
bool holdsZero(const std::uint8_t* cells, std::size_t count) {
  std::uint8_t least = kPictureClasses;
  for (std::size_t k = 0; k < count; ++k) least = std::min(least, cells[k]);
  return least == kStoredZero;
}

void setBit(std::uint64_t* bits, std::size_t x) {
  bits[x / kWordBits] |= std::uint64_t{1} << (x % kWordBits);
}

// bits |= from, moved `by` columns right (left when negative); what moves
// past either end is lost, but for the unused bits of the last word.
void orMoved(std::uint64_t* bits, const std::uint64_t* from, std::size_t words, int by) {
  const unsigned k = static_cast<unsigned>(by < 0 ? -by : by);
  for (std::size_t w = 0; w < words; ++w) {
    if (by >= 0)
      bits[w] |= from[w] << k | (k > 0 && w > 0 ? from[w - 1] >> (kWordBits - k) : 0);
    else
      bits[w] |= from[w] >> k | (w + 1 < words ? from[w + 1] << (kWordBits - k) : 0);
  }
}

}  // namespace

ZeroRings::ZeroRings(const std::uint8_t* grid, const PictureShape& shape) {
  const std::size_t cells = std::size_t{shape.side} * shape.side;
  if (shape.scale >= kCellSeenAlone || !holdsZero(grid, cells)) return;
  side_ = shape.side;
  scale_ = shape.scale;
  words_ = (std::size_t{side_} * scale_ + kWordBits - 1) / kWordBits;
  around_.assign(side_ * words_, 0);
  beside_.assign(side_ * words_, 0);
  mask_.assign(words_, 0);
  std::vector<Word> edges(3 * words_);
  for (std::uint32_t r = 0; r < side_; ++r) {
    const std::uint8_t* const cells = grid + std::size_t{r} * side_;
    if (holdsZero(cells, side_)) addRow(cells, r, edges.data());
  }
}

// The bitmaps of grid row r from its red pixels: every zero's columns, its
// first and its last, moved out to where its ring is. `edges` is room for
// three bitmap rows.
void ZeroRings::addRow(const std::uint8_t* cells, std::uint32_t r, Word* edges) {
  Word* const zeros = edges;
  Word* const firsts = edges + words_;
  Word* const lasts = edges + 2 * words_;
  std::fill(edges, edges + 3 * words_, 0);
  for (std::uint32_t c = 0; c < side_; ++c) {
    if (cells[c] != kStoredZero) continue;
    const std::size_t x0 = std::size_t{c} * scale_, x1 = x0 + scale_;
    for (std::size_t x = x0; x < x1; ++x) setBit(zeros, x);
    setBit(firsts, x0);
    setBit(lasts, x1 - 1);
  }
  Word* const around = &around_[r * words_];
  Word* const beside = &beside_[r * words_];
  const int reach = static_cast<int>(kRingReach);
  for (int by = -reach; by <= reach; ++by) orMoved(around, zeros, words_, by);
  for (int by = static_cast<int>(kRingGap) + 1; by <= reach; ++by) {
    orMoved(beside, firsts, words_, -by);
    orMoved(beside, lasts, words_, by);
  }
  const unsigned used = static_cast<unsigned>(std::size_t{side_} * scale_ % kWordBits);
  if (used != 0) {
    around[words_ - 1] &= (Word{1} << used) - 1;
    beside[words_ - 1] &= (Word{1} << used) - 1;
  }
}

void ZeroRings::paint(std::uint32_t y, std::uint8_t* pixels) {
  if (empty()) return;
  // The grid rows whose rings can reach row y: their pixel rows
  // [r * scale, (r + 1) * scale) lie within kRingReach of it.
  const std::uint32_t first = y >= kRingReach ? (y - kRingReach) / scale_ : 0;
  const std::uint32_t last = std::min((y + kRingReach) / scale_, side_ - 1);
  std::fill(mask_.begin(), mask_.end(), 0);
  for (std::uint32_t r = first; r <= last; ++r) {
    const std::uint32_t top = r * scale_, bottom = top + scale_;
    const bool level = y + kRingGap >= top && y < bottom + kRingGap;
    const Word* const bits = &(level ? beside_ : around_)[r * words_];
    for (std::size_t w = 0; w < words_; ++w) mask_[w] |= bits[w];
  }
  for (std::size_t w = 0; w < words_; ++w) {
    if (mask_[w] == 0) continue;
    for (unsigned b = 0; b < kWordBits; ++b)
      if ((mask_[w] >> b & 1) != 0) pixels[w * kWordBits + b] = kStoredZero;
  }
}
