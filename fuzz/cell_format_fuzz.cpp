// The cell formatter against the stream's own formatting of the same value:
// each 8 bytes of an input are one double, written with and without the
// upper-case flag. Any difference in the field's text aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  }
  return 0;
}
