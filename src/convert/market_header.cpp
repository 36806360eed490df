/*
 * Parses the head of a Matrix Market stream into a MarketHeader, or into one Finding that says
 * what was due and at which byte. HeadReader runs banner() and then size(), both drawing on one
 * HeadText, whose running offset places the faults and at last becomes dataAt. The order matters:
 * size() needs the format and symmetry that banner() stored to know whether an entry count follows
 * and how many entries an array holds. The first fault ends the reading.
 */
#include "convert/market_header.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string>

#include "matrix/load_rules.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Blanks separate the fields of a line; a line feed ends it.
bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The head's text a byte at a time, with the offset of the next byte.
class HeadText {
 public:
  // Works on the stream's buffer directly, so the stream's state flags play no part. Offsets count
  // from where the buffer stands now, so they are file offsets only if the stream is at its start.
  explicit HeadText(std::istream& in) : in_(*in.rdbuf()) {}

  using Traits = std::streambuf::traits_type;
  int peek() { return in_.sgetc(); }
  // The offset grows even when no byte is left, so the loops below test for the end first.
  void skip() {
    in_.sbumpc();
    ++at_;
  }
  std::uint64_t at() const { return at_; }
  bool atEnd() { return peek() == Traits::eof(); }
  bool atLineEnd() { return atEnd() || peek() == '\n'; }

  void skipBlanks() {
    while (!atEnd() && isBlank(peek())) skip();
  }
  // The word at hand, up to a blank or the line's end: at most `limit`
  // bytes of it are kept, lower-cased.
  std::string word(std::size_t limit = 64) {
    std::string text;
    while (!atLineEnd() && !isBlank(peek())) {
      // A longer word is cut but still consumed whole, so the next field starts in the right
      // place.
      if (text.size() < limit)
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
      skip();
    }
    return text;
  }
  void skipLine() {
    while (!atLineEnd()) skip();
    if (!atEnd()) skip();
  }

 private:
  std::streambuf& in_;
  std::uint64_t at_ = 0;
};

// A head that cannot be read: the finding and its place.
HeaderRead refused(Kind kind, std::uint64_t at, std::string text) {
  HeaderRead read;
  read.fault = Finding{kind, true, at, std::move(text)};
  return read;
}

// `text` with the text found, as FileCheck does where the text has ended:
// the end of the line or of the file.
std::string foundEnd(std::string text, HeadText& head) {
  // The text must contain the mark, since replace() throws on npos; the head must still stand at
  // the end that was met.
  const std::size_t mark = text.find(kFoundMark);
  return text.replace(mark, 1, head.atEnd() ? kFoundEnd : kFoundLineEnd);
}

// An unsigned decimal number of the size line, or none; more than 2^64 - 1
// reads as that.
struct SizeNumber {
  bool read = false;
  std::uint64_t value = 0;
};
SizeNumber sizeNumber(const std::string& word) {
  SizeNumber number;
  if (word.empty()) return number;
  for (const char c : word) {
    if (c < '0' || c > '9') return number;
    const unsigned digit = static_cast<unsigned>(c - '0');
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The test comes before the multiplication, which could wrap. At 1844674407370955161 a digit 5
    // still fits and gives exactly 2^64 - 1, while a 6 saturates; once there, the value stays
    // there.
    number.value = number.value > (kMax - digit) / 10 ? kMax : number.value * 10 + digit;
  }
  number.read = true;
  return number;
}

class HeadReader {
 public:
  explicit HeadReader(std::istream& in) : head_(in) {}
  HeaderRead read();

 private:
  bool banner(HeaderRead& fault);
  bool size(HeaderRead& fault);
  // The banner's next word, one of `words` (null-terminated), or a fault.
  int bannerWord(const char* due, const char* const* words, HeaderRead& fault,
                 std::uint64_t& at);
  bool sizeField(const char* what, std::uint64_t& value, HeaderRead& fault);

  HeadText head_;
  MarketHeader header_;
};

// Gives the word's index in `words`, or -1 with `fault` set. `at` is set in either case, so that
// the caller can point at a word that is known but not converted.
int HeadReader::bannerWord(const char* due, const char* const* words, HeaderRead& fault,
                           std::uint64_t& at) {
  head_.skipBlanks();
  at = head_.at();
  // Noted before word() runs: at a line's end the word is empty, matches nothing, and the fault
  // then names the end that was found.
  const bool ended = head_.atLineEnd();
  const std::string word = head_.word();
  for (int k = 0; words[k] != nullptr; ++k)
    if (word == words[k]) return k;
  const std::string text = textBanner(dueBanner(due));
  fault = refused(Kind::kBanner, at, ended ? foundEnd(text, head_) : text);
  return -1;
}

bool HeadReader::banner(HeaderRead& fault) {
  // The caller has found kMarketBanner at the start, after any byte order mark.
  if (head_.peek() == static_cast<unsigned char>(kByteOrderMark[0]))
    for (int k = 0; k < 3; ++k) head_.skip();
  const std::uint64_t start = head_.at();
  // The limit counts the terminating null, so it is one byte more than the banner's 14. A longer
  // first word keeps a 15th byte and fails the comparison instead of being cut to a match.
  const std::string first = head_.word(sizeof kMarketBanner);
  if (first != "%%matrixmarket") {
    fault = refused(Kind::kBanner, start, textBanner(dueBanner("word %%MatrixMarket")));
    return false;
  }
  static const char* const kObjects[] = {"matrix", nullptr};
  static const char* const kFormats[] = {"coordinate", "array", nullptr};
  // The code below goes by position: 0 and 1 are real, 2 integer, 3 pattern, 4 complex. Complex is
  // listed, like hermitian among the symmetries, to get a fault of its own rather than that of an
  // unknown word.
  static const char* const kFields[] = {"real",    "double",  "integer",
                                        "pattern", "complex", nullptr};
  static const char* const kSymmetries[] = {"general", "symmetric", "skew-symmetric",
                                            "hermitian", nullptr};
  std::uint64_t at = 0;
  if (bannerWord("object 'matrix'", kObjects, fault, at) < 0) return false;
  const int format = bannerWord("format 'coordinate' or 'array'", kFormats, fault, at);
  if (format < 0) return false;
  header_.format = format == 0 ? MarketFormat::kCoordinate : MarketFormat::kArray;
  const int field =
      bannerWord("field 'real', 'double', 'integer' or 'pattern'", kFields, fault, at);
  if (field < 0) return false;
  if (field == 4) {
    fault = refused(Kind::kBanner, at, textNotReal());
    return false;
  }
  // An array's line holds nothing but a value, and a pattern has none.
  if (field == 3 && header_.format == MarketFormat::kArray) {
    fault = refused(Kind::kBanner, at, textPatternArray());
    return false;
  }
  header_.field = field <= 1   ? MarketField::kReal
                  : field == 2 ? MarketField::kInteger
                               : MarketField::kPattern;
  const int symmetry = bannerWord("symmetry 'general', 'symmetric' or 'skew-symmetric'",
                                  kSymmetries, fault, at);
  if (symmetry < 0) return false;
  if (symmetry == 3) {
    fault = refused(Kind::kBanner, at, textNotReal());
    return false;
  }
  header_.symmetry = symmetry == 0   ? MarketSymmetry::kGeneral
                     : symmetry == 1 ? MarketSymmetry::kSymmetric
                                     : MarketSymmetry::kSkewSymmetric;
  head_.skipBlanks();
  if (!head_.atLineEnd()) {
    fault = refused(Kind::kBanner, head_.at(), textBanner(dueBanner("end of the line")));
    return false;
  }
  head_.skipLine();
  return true;
}

bool HeadReader::sizeField(const char* what, std::uint64_t& value, HeaderRead& fault) {
  head_.skipBlanks();
  const std::uint64_t at = head_.at();
  const bool ended = head_.atLineEnd();
  const SizeNumber number = sizeNumber(head_.word());
  if (!number.read) {
    const std::string text = textNumber(dueSize(what), false);
    fault = refused(Kind::kSize, at, ended ? foundEnd(text, head_) : text);
    return false;
  }
  value = number.value;
  return true;
}

bool HeadReader::size(HeaderRead& fault) {
  // Comment lines and empty lines come before it.
  for (;;) {
    // Blanks go first, so an indented comment or a line of blanks is passed over too, and sizeAt
    // is the size line's first byte that is no blank. At the file's end the field "rows" reports
    // the fault.
    head_.skipBlanks();
    if (head_.atEnd()) break;
    if (head_.peek() != '%' && head_.peek() != '\n') break;
    head_.skipLine();
  }
  header_.sizeAt = head_.at();
  std::uint64_t rows = 0, columns = 0;
  if (!sizeField("rows", rows, fault) || !sizeField("columns", columns, fault))
    return false;
  const bool coordinate = header_.format == MarketFormat::kCoordinate;
  // For an array a third number is not read here, so the check for the line's end refuses it.
  if (coordinate && !sizeField("entries", header_.entries, fault)) return false;
  head_.skipBlanks();
  if (!head_.atLineEnd()) {
    fault =
        refused(Kind::kSize, head_.at(), textNumber("the end of the size line", false));
    return false;
  }
  head_.skipLine();
  header_.dataAt = head_.at();
  if (rows != columns) {
    fault = refused(Kind::kSize, header_.sizeAt, textNotSquare(rows, columns));
    return false;
  }
  // The range is tested before the cast, which would turn 4294967297 into 1. Sizes that saturated
  // to equal values end here as well.
  if (rows > std::numeric_limits<std::uint32_t>::max() ||
      !orderFits(static_cast<std::uint32_t>(rows))) {
    fault = refused(Kind::kTooLarge, header_.sizeAt, textOrderTooLarge(rows));
    return false;
  }
  header_.n = static_cast<std::uint32_t>(rows);
  if (!coordinate) {
    const std::uint64_t n = header_.n;
    // With n below 2^32 these products fit 64 bits. For n = 3 they give 9, 6 and 3 entries.
    header_.entries = header_.symmetry == MarketSymmetry::kGeneral ? n * n
                      : header_.symmetry == MarketSymmetry::kSymmetric
                          ? n * (n + 1) / 2
                          : n * (n - (n > 0)) / 2;
    // Every cell below the diagonal is stored.
    const std::uint64_t below = n * (n - (n > 0)) / 2;
    // Again the range comes before the cast: n = 100000 would have 4999950000 cells below the
    // diagonal, more than 32 bits hold.
    if (below > std::numeric_limits<std::uint32_t>::max() ||
        !entriesFit(static_cast<std::uint32_t>(below))) {
      fault = refused(Kind::kTooLarge, header_.sizeAt,
                      textEntriesTooLarge(static_cast<std::int64_t>(below)));
      return false;
    }
  }
  return true;
}

HeaderRead HeadReader::read() {
  HeaderRead read;
  if (banner(read) && size(read)) read.header = header_;
  return read;
}

}  // namespace

bool isMarketFile(std::istream& in) {
  char start[sizeof kByteOrderMark - 1 + sizeof kMarketBanner - 1] = {};
  // A file shorter than the 17 bytes asked for sets the stream's fail bit, and the position moves
  // in any case, so the stream needs clearing and rewinding before a head is read from it.
  in.read(start, sizeof start);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  const std::size_t mark = got >= 3 && std::memcmp(start, kByteOrderMark, 3) == 0 ? 3 : 0;
  // Unlike banner(), this comparison minds case. After a byte order mark all 17 bytes are needed,
  // without one only the first 14 count.
  return got >= mark + sizeof kMarketBanner - 1 &&
         std::memcmp(start + mark, kMarketBanner, sizeof kMarketBanner - 1) == 0;
}

HeaderRead readMarketHeader(std::istream& in) {
  HeadReader reader(in);
  return reader.read();
}
