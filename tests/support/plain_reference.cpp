#include "support/plain_reference.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "matrix/characters.h"
#include "matrix/number_scanner.h"
#include "support/bits.h"

PlainReading plainReference(const char* first, const char* last) {
  PlainReading reading;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(isDigit(*p) || *p == '.')) return reading;
  double library = 0.0;
  const auto result = std::from_chars(first, last, library);
  if (result.ec != std::errc() || result.ptr == last || !isSpace(*result.ptr))
    return reading;
  std::istringstream in(std::string(first, result.ptr));
  double stream = 0.0;
  in >> stream;
  reading.end = result.ptr;
  reading.value = stream;
  reading.misrounded = bits(stream) != bits(library);
  return reading;
}

std::string plainDifference(const char* first, const char* last) {
  const PlainReading expected = plainReference(first, last);
  double value = 0.0;
  const char* const end = NumberScanner::plainDouble(first, last, value);
  if (end == expected.end && (end == nullptr || bits(value) == bits(expected.value)))
    return "";
  char said[160];
  const auto at = [first](const char* p) {
    return p == nullptr ? -1L : static_cast<long>(p - first);
  };
  std::snprintf(said, sizeof said, "end %ld, value %.17g; expected end %ld, value %.17g",
                at(end), end == nullptr ? 0.0 : value, at(expected.end),
                expected.end == nullptr ? 0.0 : expected.value);
  return said;
}
