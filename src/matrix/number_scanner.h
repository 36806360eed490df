#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// The matrix file's numbers, extracted exactly as `in >> value` extracts them
// in the classic locale, with libstdc++'s rules on every build: the same
// values, also those stored on failure, and the same good, fail and
// end-of-file states, which are set on `in` itself. The text comes from in's
// buffer in large blocks instead of a character at a time; a number may
// straddle two blocks.
//
// Nothing else may read from `in` while a scanner reads from it.
class NumberScanner {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;

  explicit NumberScanner(std::istream& in, std::size_t blockSize = kBlockSize);
  NumberScanner(const NumberScanner&) = delete;
  NumberScanner& operator=(const NumberScanner&) = delete;

  NumberScanner& operator>>(std::uint32_t& value);
  NumberScanner& operator>>(std::int32_t& value);
  NumberScanner& operator>>(double& value);
  // As `in >> std::ws`.
  void skipSpace();

 private:
  struct Integer {
    bool negative = false;
    bool digits = false;
    bool tooLarge = false;  // above 2^32 - 1, beyond every limit that is tested
    std::uint64_t magnitude = 0;
  };

  bool startNumber();
  bool skipBlanks();
  bool scanInteger(Integer& number);
  bool quickDouble(double& value);
  void finish(bool atEnd, bool failed);

  bool atEnd() { return next_ == end_ && !fill(); }
  bool fill();

  std::istream& in_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> block_;
  char fallbackBlock_[512];  // when no block can be allocated
  char* base_ = nullptr;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool drained_ = false;  // the buffer has given its last character

  // A number being collected: its start in the block, and the text it had in
  // earlier blocks when it straddles them.
  bool collecting_ = false;
  bool leadingZeros_ = false;
  bool straddles_ = false;
  const char* tokenStart_ = nullptr;
  std::string carried_;
};
