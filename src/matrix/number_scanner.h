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
// straddle two blocks. `in` may be open in binary mode: the text ends where
// this platform's text mode would end it (textLength), for the extractions
// and readPairs alike.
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
  // Skips a UTF-8 byte order mark (EF BB BF), which editors may put at the
  // start of a text file; anything else stays to be read. Only before the
  // first extraction.
  void skipByteOrderMark();
  // The bytes of the input taken so far: those read from `in` that no
  // extraction has yet to look at are not counted.
  std::uint64_t consumed() const {
    return taken_ - static_cast<std::uint64_t>(end_ - next_) - pendingSize_;
  }

  // Reads up to `count` pairs, each as `*this >> values[k] >> columns[k]`, on
  // `threads` threads, `batch` bytes of the file at a time, for as long as
  // every number is plain: one that the stream reads in whole, up to the
  // whitespace after it, without failing. Returns how many pairs it read. The
  // stream's state is as before and reading goes on after those pairs exactly
  // as if they had been extracted one by one: a batch that holds anything else
  // is left unread, its pairs still zero, for the extractions to take.
  std::uint32_t readPairs(double* values, std::int32_t* columns, std::uint32_t count,
                          unsigned threads, std::size_t batch);

 private:
  struct Integer {
    bool negative = false;
    bool digits = false;
    bool tooLarge = false;  // above 2^32 - 1, beyond every limit that is tested
    std::uint64_t magnitude = 0;
  };

  // The conversions shared by the extractions and readPairs.
  static const char* scanDigits(const char* p, const char* last, Integer& number);
  static bool toInt32(const Integer& number, std::int32_t& value);  // false: fails
  // A plain number at `first` followed by whitespace before `last`: its end, or
  // null when the stream would not read it that way.
  static const char* plainDouble(const char* first, const char* last, double& value);
  static const char* plainInt32(const char* first, const char* last, std::int32_t& value);

  bool startNumber();
  bool skipBlanks();
  bool scanInteger(Integer& number);
  bool quickDouble(double& value);
  void finish(bool atEnd, bool failed);

  bool atEnd() { return next_ == end_ && !fill(); }
  bool fill();
  // Reads into `to`; false at the end of the input (a read that throws is
  // reported as the stream would, when its text is due).
  bool read(char* to, std::size_t size, std::size_t& got);

  std::istream& in_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> block_;
  char fallbackBlock_[512];  // when no block can be allocated
  char* base_ = nullptr;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool drained_ = false;     // the buffer has given its last character
  std::uint64_t taken_ = 0;  // bytes taken from the buffer
  bool readFailed_ = false;  // the read that drained it threw
  bool textEnded_ = false;   // a read met the end of the text: none follows
  // Text that readPairs read ahead, in spare_, taken when the block is used up.
  std::unique_ptr<char[]> spare_;
  const char* pending_ = nullptr;
  std::size_t pendingSize_ = 0;

  // A number being collected: its start in the block, and the text it had in
  // earlier blocks when it straddles them.
  bool collecting_ = false;
  bool leadingZeros_ = false;
  bool straddles_ = false;
  const char* tokenStart_ = nullptr;
  std::string carried_;
};
