#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

class Progress;

// The matrix file's numbers, extracted exactly as `in >> value` extracts them
// in the classic locale, with libstdc++'s rules on every build: the same
// values, also those stored on failure, and the same good, fail and
// end-of-file states, which are set on `in` itself. The text comes from in's
// buffer in large blocks instead of a character at a time; a number may
// straddle two blocks. `in` may be open in binary mode: the text ends where
// this platform's text mode would end it (textLength), for the extractions
// and the pair reader alike.
//
// Nothing else may read from `in` while a scanner reads from it.
class NumberScanner {
 public:
  // Reads `blockSize` bytes of `in` at a time.
  NumberScanner(std::istream& in, std::size_t blockSize);
  NumberScanner(const NumberScanner&) = delete;
  NumberScanner& operator=(const NumberScanner&) = delete;

  NumberScanner& operator>>(std::uint32_t& value);
  NumberScanner& operator>>(std::int32_t& value);
  NumberScanner& operator>>(double& value);
  // As `in >> std::ws`.
  void skipSpace();
  // Whether another number follows: skips whitespace, and the end of the
  // input after it is no failure; a stream that is not good is not touched.
  bool numberFollows();
  // As numberFollows(), but looks at no more than the next `reach` bytes:
  // false, with the state as it is, when they are all whitespace.
  bool tokenWithin(std::uint64_t reach);
  // Tells `progress` the bytes read from `in` so far each time it reads from
  // it: the extractions and the pair reader read all they read through here.
  void watch(Progress* progress) { progress_ = progress; }
  // Skips a UTF-8 byte order mark (EF BB BF), which editors may put at the
  // start of a text file; anything else stays to be read. Only before the
  // first extraction.
  void skipByteOrderMark();
  // The bytes of the input taken so far: those read from `in` that no
  // extraction has yet to look at are not counted.
  std::uint64_t consumed() const {
    return taken_ - static_cast<std::uint64_t>(end_ - next_);
  }

  bool good() const { return in_.good(); }
  bool failed() const { return in_.fail(); }

  // Where the last extraction began, after the whitespace it skipped: a byte
  // offset in the input, a byte order mark counted; the end of the text when
  // the text ended first.
  std::uint64_t lastStart() const { return lastStart_; }
  // Whether the last extraction of a double read a number written as not
  // zero that is too small for a double: as the stream does, it reads as
  // 0.0 and does not fail.
  bool lastUnderflowed() const { return underflowed_; }
  // Whether the last extraction failed on a number out of range for its
  // type (the stream then stores the type's largest or smallest value).
  bool lastOutOfRange() const { return outOfRange_; }
  // Whether the extractions have reached the end of the text, and this
  // platform's text mode ended the text before the input (Windows: at a
  // Ctrl-Z, the byte at consumed()). Text read ahead, and handed back to be
  // extracted, is not reached until it has all been looked at.
  bool textCut() const { return drained_ && textEnded_ && next_ == end_; }

  // The hand-over to the pair reader, which converts text on other threads.
  // take() moves up to `size` bytes of the text not yet read to `to`, first
  // what the block holds, then more of the input; 0 at its end. putBack()
  // returns the part of it that was not used, in the order given: the
  // extractions read it next. Only between extractions.
  std::size_t take(char* to, std::size_t size);
  void putBack(std::initializer_list<std::string_view> pieces);

  // A plain number at `first`: one that the stream reads in whole, up to the
  // whitespace after it (before `last`), without failing. Its end, or null
  // when the stream would read it otherwise.
  static const char* plainDouble(const char* first, const char* last, double& value);
  static const char* plainInt32(const char* first, const char* last, std::int32_t& value);
  // The text first..last converted as the stream converts what it has
  // collected: text that does not convert as a whole gives 0, an overflow
  // the largest finite value, both failing; an underflow is a zero that does
  // not fail. A leading '+' is taken.
  static double convertDouble(const char* first, const char* last, bool& failed,
                              bool& underflowed);

 private:
  struct Integer {
    bool negative = false;
    bool digits = false;
    bool tooLarge = false;  // above 2^32 - 1, beyond every limit that is tested
    std::uint64_t magnitude = 0;
  };

  static const char* scanDigits(const char* p, const char* last, Integer& number);
  static bool toInt32(const Integer& number, std::int32_t& value);  // false: fails

  bool startNumber();
  bool skipBlanks();
  bool scanInteger(Integer& number);
  bool quickDouble(double& value);
  bool collectDouble();
  void finish(bool atEnd, bool failed);

  bool atEnd() { return next_ == end_ && !fill(); }
  bool fill();
  // Reads into `to`; false at the end of the input (a read that throws is
  // reported as the stream would, when its text is due).
  bool read(char* to, std::size_t size, std::size_t& got);

  std::istream& in_;
  std::size_t blockSize_;
  // The text read and not yet looked at is next_..end_ in block_, which holds
  // `capacity_` bytes (more than a block after text is put back).
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool drained_ = false;     // the buffer has given its last character
  std::uint64_t taken_ = 0;  // bytes taken from the buffer
  Progress* progress_ = nullptr;
  bool readFailed_ = false;  // the read that drained it threw
  bool textEnded_ = false;   // a read met the end of the text: none follows
  std::uint64_t lastStart_ = 0;
  bool underflowed_ = false;
  bool outOfRange_ = false;

  // A number being collected: its start in the block, and the text it had in
  // earlier blocks when it straddles them.
  bool collecting_ = false;
  bool leadingZeros_ = false;
  bool straddles_ = false;
  const char* tokenStart_ = nullptr;
  std::string carried_;
};
