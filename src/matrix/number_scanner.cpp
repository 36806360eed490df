#include "matrix/number_scanner.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "matrix/characters.h"
#include "matrix/decimal_double.h"
#include "platform/progress.h"
#include "platform/text_mode.h"

namespace {

// For a complete number whose conversion is out of range: whether it lies above
// one in magnitude (an overflow) rather than below (an underflow).
bool aboveOne(const char* p, const char* last) {
  if (*p == '-') ++p;
  std::int64_t exponent = -1;  // decimal exponent of the first nonzero digit
  bool nonzero = false;
  for (; p != last && isDigit(*p); ++p) {
    if (*p != '0') nonzero = true;
    if (nonzero) ++exponent;
  }
  if (p != last && *p == '.') {
    for (++p; p != last && isDigit(*p); ++p) {
      if (*p != '0') nonzero = true;
      if (!nonzero) --exponent;
    }
  }
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '+' || *p == '-')) ++p;
    std::int64_t shift = 0;
    for (; p != last && isDigit(*p); ++p) {
      if (shift < 1000000000) shift = shift * 10 + (*p - '0');
    }
    exponent += negative ? -shift : shift;
  }
  return exponent >= 0;
}

}  // namespace

NumberScanner::NumberScanner(std::istream& in, std::size_t blockSize)
    : in_(in), blockSize_(blockSize == 0 ? 1 : blockSize) {}

bool NumberScanner::fill() {
  if (drained_) {
    if (readFailed_) {
      // The stream itself would catch a failed read the same way.
      readFailed_ = false;
      in_.setstate(std::ios_base::badbit);
    }
    return false;
  }
  if (!block_) {
    block_.reset(new char[blockSize_]);
    capacity_ = blockSize_;
  }
  if (collecting_) {
    carried_.append(tokenStart_, end_);
    // Like the stream, keep one of any number of leading zeros.
    if (leadingZeros_ && carried_.size() > 2) carried_.resize(carried_[0] == '0' ? 1 : 2);
    straddles_ = true;
  }
  std::size_t got = 0;
  const bool more = read(block_.get(), blockSize_, got);
  next_ = end_ = tokenStart_ = block_.get();
  if (!more) return fill();
  end_ = next_ + got;
  return true;
}

std::size_t NumberScanner::take(char* to, std::size_t size) {
  const std::size_t held = std::min(size, static_cast<std::size_t>(end_ - next_));
  if (held > 0) std::memcpy(to, next_, held);
  next_ += held;
  std::size_t got = 0;
  if (held < size && next_ == end_ && !drained_) read(to + held, size - held, got);
  return held + got;
}

void NumberScanner::putBack(std::initializer_list<std::string_view> pieces) {
  std::size_t size = static_cast<std::size_t>(end_ - next_);
  for (const std::string_view piece : pieces) size += piece.size();
  const std::size_t capacity = std::max(blockSize_, size);
  std::unique_ptr<char[]> block(new char[capacity]);
  char* at = block.get();
  const auto append = [&at](const char* text, std::size_t length) {
    if (length > 0) std::memcpy(at, text, length);
    at += length;
  };
  for (const std::string_view piece : pieces) append(piece.data(), piece.size());
  // Whatever the block still held comes after.
  append(next_, static_cast<std::size_t>(end_ - next_));
  block_ = std::move(block);
  capacity_ = capacity;
  next_ = tokenStart_ = block_.get();
  end_ = next_ + size;
}

bool NumberScanner::read(char* to, std::size_t size, std::size_t& got) {
  std::streamsize count = 0;
  if (!textEnded_) {
    try {
      count = in_.rdbuf()->sgetn(to, static_cast<std::streamsize>(size));
    } catch (...) {
      readFailed_ = true;
    }
  }
  if (count > 0) {
    // Where this platform's text mode would end the file, the input ends.
    const std::size_t text = textLength(to, static_cast<std::size_t>(count));
    if (text < static_cast<std::size_t>(count)) textEnded_ = true;
    count = static_cast<std::streamsize>(text);
  }
  if (count <= 0) {
    drained_ = true;
    return false;
  }
  got = static_cast<std::size_t>(count);
  taken_ += got;
  if (progress_ != nullptr) progress_->advance(taken_);
  return true;
}

void NumberScanner::skipByteOrderMark() {
  std::streambuf& text = *in_.rdbuf();
  const auto byte = [](char c) { return std::streambuf::traits_type::to_int_type(c); };
  try {
    if (text.sgetc() != byte('\xEF')) return;
    if (text.snextc() != byte('\xBB')) {
      // No number begins with 0xEF: a file that cannot have it back fails
      // at its first number all the same.
      if (text.sungetc() == std::streambuf::traits_type::eof())
        in_.setstate(std::ios_base::failbit);
      return;
    }
    if (text.snextc() != byte('\xBF')) {
      if (text.sungetc() == std::streambuf::traits_type::eof() ||
          text.sungetc() == std::streambuf::traits_type::eof())
        in_.setstate(std::ios_base::failbit);
      return;
    }
    text.sbumpc();
    taken_ += 3;
  } catch (...) {
    in_.setstate(std::ios_base::badbit);
  }
}

void NumberScanner::finish(bool atEnd, bool failed) {
  std::ios_base::iostate state = std::ios_base::goodbit;
  if (failed) state |= std::ios_base::failbit;
  if (atEnd) state |= std::ios_base::eofbit;
  if (state != std::ios_base::goodbit) in_.setstate(state);
}

// The stream's sentry: skips whitespace; false, with the states set, when no
// number can start.
bool NumberScanner::startNumber() {
  outOfRange_ = false;
  if (!in_.good()) {
    lastStart_ = consumed();
    in_.setstate(std::ios_base::failbit);
    return false;
  }
  const bool started = skipBlanks();
  lastStart_ = consumed();
  if (!started) {
    in_.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return false;
  }
  return true;
}

bool NumberScanner::numberFollows() {
  if (!in_.good()) return false;
  skipSpace();
  return in_.good();
}

bool NumberScanner::tokenWithin(std::uint64_t reach) {
  if (!in_.good()) return false;
  const std::uint64_t limit = consumed() + reach;
  for (;;) {
    const std::uint64_t left = limit - consumed();
    const char* p = next_;
    const char* const end = static_cast<std::uint64_t>(end_ - p) > left ? p + left : end_;
    while (p != end && isSpace(*p)) ++p;
    next_ = p;
    if (p != end) return true;
    if (consumed() == limit) return false;
    if (!fill()) {
      in_.setstate(std::ios_base::eofbit);
      return false;
    }
  }
}

void NumberScanner::skipSpace() {
  if (!in_.good()) {
    in_.setstate(std::ios_base::failbit);
    return;
  }
  if (!skipBlanks()) in_.setstate(std::ios_base::eofbit);
}

// False when the input ends first.
bool NumberScanner::skipBlanks() {
  for (;;) {
    const char* p = next_;
    const char* const end = end_;
    while (p != end && isSpace(*p)) ++p;
    next_ = p;
    if (p != end) return true;
    if (!fill()) return false;
  }
}

const char* NumberScanner::scanDigits(const char* p, const char* last, Integer& number) {
  std::uint64_t magnitude = number.magnitude;
  bool tooLarge = number.tooLarge;
  for (; p != last && isDigit(*p); ++p) {
    number.digits = true;
    if (!tooLarge) {
      magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
      tooLarge = magnitude > std::numeric_limits<std::uint32_t>::max();
    }
  }
  number.magnitude = magnitude;
  number.tooLarge = tooLarge;
  return p;
}

// An optional sign and decimal digits; true when the input ended.
bool NumberScanner::scanInteger(Integer& number) {
  bool end = false;
  if (*next_ == '+' || *next_ == '-') {
    number.negative = *next_ == '-';
    ++next_;
    end = atEnd();
  }
  while (!end) {
    next_ = scanDigits(next_, end_, number);
    if (next_ != end_) break;
    end = atEnd();
  }
  return end;
}

NumberScanner& NumberScanner::operator>>(std::uint32_t& value) {
  if (!startNumber()) return *this;
  Integer number;
  const bool end = scanInteger(number);
  bool failed = true;
  if (!number.digits) {
    value = 0;
  } else if (number.tooLarge) {
    value = std::numeric_limits<std::uint32_t>::max();
  } else {
    // A minus sign negates in unsigned arithmetic: "-1" is the largest value.
    const auto magnitude = static_cast<std::uint32_t>(number.magnitude);
    value = number.negative ? 0u - magnitude : magnitude;
    failed = false;
  }
  outOfRange_ = failed && number.digits;
  finish(end, failed);
  return *this;
}

bool NumberScanner::toInt32(const Integer& number, std::int32_t& value) {
  const std::uint64_t limit = number.negative ? std::uint64_t{1} << 31 : (1u << 31) - 1;
  if (!number.digits) {
    value = 0;
    return false;
  }
  if (number.tooLarge || number.magnitude > limit) {
    value = number.negative ? std::numeric_limits<std::int32_t>::min()
                            : std::numeric_limits<std::int32_t>::max();
    return false;
  }
  const auto magnitude = static_cast<std::int64_t>(number.magnitude);
  value = static_cast<std::int32_t>(number.negative ? -magnitude : magnitude);
  return true;
}

NumberScanner& NumberScanner::operator>>(std::int32_t& value) {
  if (!startNumber()) return *this;
  Integer number;
  const bool end = scanInteger(number);
  const bool failed = !toInt32(number, value);
  outOfRange_ = failed && number.digits;
  finish(end, failed);
  return *this;
}

const char* NumberScanner::plainInt32(const char* first, const char* last,
                                      std::int32_t& value) {
  Integer number;
  if (*first == '+' || *first == '-') number.negative = *first++ == '-';
  const char* p = scanDigits(first, last, number);
  if (p == last || !isSpace(*p) || !toInt32(number, value)) return nullptr;
  return p;
}

// The common case without collecting: a plain number that converts in range
// and is followed by whitespace is the very text the stream would collect.
// Most are told by readDecimal; the rest, and all it leaves, by from_chars.
const char* NumberScanner::plainDouble(const char* first, const char* last,
                                       double& value) {
  const char* end = nullptr;
  if (readDecimal(first, last, value, end) != DecimalPath::kUndecided) return end;
  const char* p = first;
  if (*p == '-') ++p;
  if (p == last || !(isDigit(*p) || *p == '.')) return nullptr;
  double v;
  const auto result = std::from_chars(first, last, v);
  if (result.ec != std::errc() || result.ptr == last || !isSpace(*result.ptr))
    return nullptr;
  value = v;
  return result.ptr;
}

bool NumberScanner::quickDouble(double& value) {
  const char* end = plainDouble(next_, end_, value);
  if (end == nullptr) return false;
  next_ = end;
  return true;
}

NumberScanner& NumberScanner::operator>>(double& value) {
  underflowed_ = false;
  if (!startNumber()) return *this;
  if (quickDouble(value)) return *this;
  const bool end = collectDouble();
  const char* first = tokenStart_;
  const char* last = next_;
  if (straddles_) {
    carried_.append(tokenStart_, next_);
    first = carried_.data();
    last = first + carried_.size();
  }
  bool failed = false;
  value = convertDouble(first, last, failed, underflowed_);
  outOfRange_ = failed && value != 0.0;
  finish(end, failed);
  return *this;
}

// The stream's own collection: a sign, digits with at most one decimal point,
// then an exponent letter (only after a digit), its sign and its digits. The
// text starts at tokenStart_ (and in carried_ when it straddles blocks) and
// ends at next_; true when the input ended.
bool NumberScanner::collectDouble() {
  collecting_ = true;
  straddles_ = false;
  carried_.clear();
  tokenStart_ = next_;
  bool end = false;
  if (*next_ == '+' || *next_ == '-') {
    ++next_;
    end = atEnd();
  }
  bool mantissa = false;
  leadingZeros_ = true;
  while (!end && *next_ == '0') {
    mantissa = true;
    ++next_;
    end = atEnd();
  }
  leadingZeros_ = false;
  bool point = false;
  bool exponent = false;
  while (!end) {
    const char c = *next_;
    if (isDigit(c)) {
      mantissa = true;
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
      exponent = true;
      ++next_;
      if (atEnd()) {
        end = true;
        break;
      }
      if (*next_ != '+' && *next_ != '-') continue;
    } else {
      break;
    }
    ++next_;
    end = atEnd();
  }
  collecting_ = false;
  return end;
}

// As the stream: text that does not convert as a whole gives 0, an overflow
// the largest finite value, both failing; an underflow is a zero that does
// not fail.
double NumberScanner::convertDouble(const char* first, const char* last, bool& failed,
                                    bool& underflowed) {
  if (first != last && *first == '+') ++first;
  double v = 0.0;
  if (readWholeDecimal(first, last, v) != DecimalPath::kUndecided) return v;
  const auto result = std::from_chars(first, last, v);
  if (result.ec == std::errc::invalid_argument || result.ptr != last) {
    failed = true;
    return 0.0;
  }
  if (result.ec == std::errc::result_out_of_range) {
    failed = aboveOne(first, last);
    underflowed = !failed;
    v = failed ? std::numeric_limits<double>::max() : 0.0;
    return *first == '-' ? -v : v;
  }
  return v;
}
