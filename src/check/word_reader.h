#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "matrix/number_scanner.h"

// The text after a number that does not read, a word at a time: a word is
// what lies between whitespace, however a run would have cut it into
// numbers. The check reads on so after its first error, to find every word
// that does not read as the number due there; the bytes come from the
// scanner's hand-over (NumberScanner::take), so the text ends where the
// run's would.
class WordReader {
 public:
  // Longer words are kept only in part: none of them is a number a person
  // writes, and keeping them whole would cost memory in proportion to them.
  static constexpr std::size_t kKept = 4096;

  struct Word {
    std::uint64_t at = 0;   // where it begins, a byte offset of the file
    std::string_view text;  // its first kKept bytes, whitespace after them
    bool whole = true;      // false: it is longer than kKept
  };

  // Reads on from where the scanner stopped, in the middle of a word or
  // before whitespace.
  explicit WordReader(NumberScanner& numbers);
  WordReader(const WordReader&) = delete;
  WordReader& operator=(const WordReader&) = delete;

  // The rest of the word at hand, from the scanner's place: its bytes up to
  // the whitespace after it (kKept of them at most).
  Word rest();
  // The next word; false at the end of the text.
  bool next(Word& word);
  // Whether a word begins within the next `reach` bytes.
  bool wordWithin(std::uint64_t reach);
  // The offset of the byte to read next.
  std::uint64_t at() const { return base_ + pos_; }

 private:
  bool fill();
  bool skipSpace(std::uint64_t limit);
  Word collect();

  NumberScanner& numbers_;
  std::unique_ptr<char[]> block_;
  std::size_t size_ = 0, pos_ = 0;
  std::uint64_t base_ = 0;  // the offset of block_[0]
  std::string carried_;     // a word that straddles blocks
};

// Whether `word`, with whitespace after it in memory, reads in whole as the
// stream reads a double or a 32-bit integer, and as what.
bool readsAsDouble(std::string_view word, double& value, bool& underflowed);
bool readsAsInt32(std::string_view word, std::int32_t& value);
