#pragma once

#include <cstdint>

// The fields of the triangle table, written exactly as the stream library
// writes `std::setw(10) << v` under std::scientific and std::setprecision(1),
// with std::uppercase on or off, and `std::setw(10) << k` for counts.
class CellFormat {
 public:
  static constexpr int kWidth = 10;
  static constexpr int kMaxLength = 40;  // room that any one field needs

  // Asks the stream library, once, how it writes an exponent.
  CellFormat();

  // Each writes its field at `out` and returns the field's end.
  char* value(char* out, double v, bool upper) const;
  char* count(char* out, std::uint64_t k) const;

  int exponentDigits() const { return exponentDigits_; }

 private:
  char* exactValue(char* out, double v, bool upper) const;
  char* streamValue(char* out, double v, bool upper) const;
  char* finishValue(char* out, double v, int digits, int exponent, bool upper) const;

  int exponentDigits_ = 2;
  bool streamOnly_ = false;  // an unfamiliar form: every value goes through a stream
};
