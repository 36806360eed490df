/*
 * Checks the program's number readers against the standard library. plainReference works out the
 * expected end and two values, one from std::from_chars and one from a stream. plainDifference
 * asks readDecimal which of the two is due, then compares plainDouble with it; wholeDifference
 * does the like for a text read as a whole.
 */
#include "support/plain_reference.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "matrix/characters.h"
#include "matrix/decimal_double.h"
#include "matrix/number_scanner.h"
#include "support/bits.h"

PlainReading plainReference(const char* first, const char* last) {
  PlainReading reading;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  // This keeps out inf and nan, which std::from_chars would accept.
  if (p == last || !(isDigit(*p) || *p == '.')) return reading;
  const auto result = std::from_chars(first, last, reading.library);
  // A number that runs up to last is refused too, since nothing shows that it ends there. In "1.5
  // 2" the space at offset 3 ends it.
  if (result.ec != std::errc() || result.ptr == last || !isSpace(*result.ptr))
    return reading;
  std::istringstream in(std::string(first, result.ptr));
  in >> reading.stream;
  // Set only here, so each early return leaves it null.
  reading.end = result.ptr;
  return reading;
}

std::string plainDifference(const char* first, const char* last) {
  const PlainReading expected = plainReference(first, last);
  double decided = 0.0;
  const char* decidedEnd = nullptr;
  const bool fast =
      readDecimal(first, last, decided, decidedEnd) != DecimalPath::kUndecided;
  const double due = fast ? expected.stream : expected.library;
  double value = 0.0;
  const char* const end = NumberScanner::plainDouble(first, last, value);
  // Two null ends agree whatever the values hold; otherwise bits are compared, which tells -0.0
  // from 0.0.
  if (end == expected.end && (end == nullptr || bits(value) == bits(due))) return "";
  char said[200];
  const auto at = [first](const char* p) {
    return p == nullptr ? -1L : static_cast<long>(p - first);
  };
  std::snprintf(said, sizeof said,
                "end %ld, value %.17g (%s); expected end %ld, value %.17g", at(end),
                end == nullptr ? 0.0 : value, fast ? "decided" : "from_chars",
                at(expected.end), expected.end == nullptr ? 0.0 : due);
  return said;
}

std::string wholeDifference(const char* first, const char* last) {
  double value = 0.0;
  if (readWholeDecimal(first, last, value) == DecimalPath::kUndecided) return "";
  double library = 0.0;
  // from_chars settles only the range and the end here; the value is held against the stream's.
  const auto result = std::from_chars(first, last, library);
  std::istringstream in(std::string(first, last));
  double stream = 0.0;
  in >> stream;
  if (result.ec == std::errc() && result.ptr == last && bits(value) == bits(stream))
    return "";
  char said[120];
  std::snprintf(said, sizeof said,
                "whole text: value %.17g; from_chars read %ld bytes, stream %.17g", value,
                static_cast<long>(result.ptr - first), stream);
  return said;
}
