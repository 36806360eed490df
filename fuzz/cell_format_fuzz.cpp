// The formatters of values against the standard library's formatting of the
// same value: each 8 bytes of an input are one double, written by the cell
// formatter with and without the upper-case flag against the stream, and by
// the converter's shortest formatter against std::to_chars. Any difference in
// the text aborts.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/number_text.h"
#include "report/cell_format.h"
#include "support/stream_field.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CellFormat format;
  for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
    double v;
    std::memcpy(&v, data + at, sizeof v);
    for (const bool upper : {false, true}) {
      char field[CellFormat::kMaxLength];
      const std::string got(field, format.value(field, v, upper));
      const std::string want = streamField(v, upper);
      if (got != want) {
        std::fprintf(stderr, "cell_format: %.17g gives \"%s\", the stream \"%s\"\n", v,
                     got.c_str(), want.c_str());
        std::abort();
      }
    }
    char shortest[kValueBytes], library[kValueBytes];
    const std::string want(library,
                           std::to_chars(library, library + sizeof library, v).ptr);
    const char* const own = putShortestInRange(shortest, v);
    const std::string got =
        own == nullptr ? ""
                       : std::string(shortest, static_cast<std::size_t>(own - shortest));
    // It writes exactly the values from 2^-30 to below 2^52.
    const double magnitude = std::fabs(v);
    const bool inRange = magnitude >= 0x1p-30 && magnitude < 0x1p52;
    if ((own != nullptr) != inRange || (own != nullptr && got != want)) {
      std::fprintf(stderr, "number_text: %.17g gives \"%s\", std::to_chars \"%s\"\n", v,
                   own == nullptr ? "(nothing)" : got.c_str(), want.c_str());
      std::abort();
    }
    char put[kValueBytes];
    if (std::string(put, putValue(put, v)) != want) {
      std::fprintf(stderr, "putValue: %.17g differs from std::to_chars \"%s\"\n", v,
                   want.c_str());
      std::abort();
    }
  }
  return 0;
}
