/*
 * Splits the text after the scanner's stopping point into words and tests whether a word is a
 * complete number. WordReader takes over bytes from the NumberScanner block by block, so the
 * scanner's own position moves on with it. A word that ends inside the block is returned as a view
 * into it, and others are gathered in carried_; either view can be invalidated by the next read,
 * so a caller must finish with a word before asking for another.
 */
#include "check/word_reader.h"

#include <algorithm>
#include <sstream>

#include "matrix/characters.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

}  // namespace

WordReader::WordReader(NumberScanner& numbers)
    : numbers_(numbers), block_(new char[kBlock]), base_(numbers.consumed()) {}

bool WordReader::fill() {
  base_ += size_;
  pos_ = 0;
  size_ = numbers_.take(block_.get(), kBlock);
  return size_ > 0;
}

// False when the text ends, or `limit` is reached, first.
bool WordReader::skipSpace(std::uint64_t limit) {
  for (;;) {
    // limit - base_ cannot wrap: callers give a limit at or after at(), and a new block is fetched
    // only while at() is still below it.
    const std::size_t end =
        static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit - base_));
    while (pos_ < end && isSpace(block_[pos_])) ++pos_;
    if (pos_ < end) return true;
    if (at() >= limit || !fill()) return false;
  }
}

// The bytes from here up to whitespace or the end of the text.
WordReader::Word WordReader::collect() {
  Word word;
  word.at = at();
  const std::size_t first = pos_;
  while (pos_ < size_ && !isSpace(block_[pos_])) ++pos_;
  if (pos_ < size_ && pos_ - first <= kKept) {
    word.text = std::string_view(block_.get() + first, pos_ - first);
    return word;
  }
  // Across blocks, or at the end of the text: kept apart, with a blank after.
  carried_.assign(block_.get() + first, std::min(pos_ - first, kKept + 1));
  // The loop runs to the end of even a very long word, so that the next read starts after it, but
  // stops storing at kKept + 1 bytes. That extra byte is the mark of a cut word: 4096 bytes are
  // whole, 4097 are not.
  while (pos_ == size_ && fill()) {
    std::size_t end = 0;
    while (end < size_ && !isSpace(block_[end])) ++end;
    if (carried_.size() <= kKept)
      carried_.append(block_.get(), std::min(end, kKept + 1 - carried_.size()));
    pos_ = end;
  }
  word.whole = carried_.size() <= kKept;
  carried_.resize(std::min(carried_.size(), kKept));
  carried_ += ' ';
  word.text = std::string_view(carried_.data(), carried_.size() - 1);
  return word;
}

WordReader::Word WordReader::rest() {
  if (pos_ == size_) fill();
  return collect();
}

bool WordReader::next(Word& word) {
  // Nearly every word lies in the block, with whitespace after it.
  const char* const block = block_.get();
  const char* p = block + pos_;
  const char* const end = block + size_;
  while (p != end && isSpace(*p)) ++p;
  const char* q = p;
  while (q != end && !isSpace(*q)) ++q;
  // A word touching the end of the block may go on in the next one, so it is left to collect(),
  // with pos_ set back to its first byte.
  if (q != end && static_cast<std::size_t>(q - p) <= kKept) {
    word.at = base_ + static_cast<std::uint64_t>(p - block);
    word.text = std::string_view(p, static_cast<std::size_t>(q - p));
    word.whole = true;
    pos_ = static_cast<std::size_t>(q - block);
    return true;
  }
  pos_ = static_cast<std::size_t>(p - block);
  if (!skipSpace(UINT64_MAX)) return false;
  word = collect();
  return true;
}

// Whitespace passed on the way stays consumed, whatever the answer. The word must begin before
// at() + reach, so a reach of 1 looks at one byte.
bool WordReader::wordWithin(std::uint64_t reach) { return skipSpace(at() + reach); }

bool readsAsDouble(std::string_view word, double& value, bool& underflowed) {
  underflowed = false;
  if (word.empty()) return false;
  const char* const last = word.data() + word.size();
  if (NumberScanner::plainDouble(word.data(), last + 1, value) == last) return true;
  // Anything else, as the stream reads it.
  std::istringstream in{std::string(word)};
  NumberScanner numbers(in, word.size());
  numbers >> value;
  underflowed = numbers.lastUnderflowed();
  // The stream may stop early and still succeed, so the count of consumed bytes must match the
  // whole word.
  return !numbers.failed() && numbers.consumed() == word.size();
}

bool readsAsInt32(std::string_view word, std::int32_t& value) {
  if (word.empty()) return false;
  const char* const last = word.data() + word.size();
  return NumberScanner::plainInt32(word.data(), last + 1, value) == last;
}
