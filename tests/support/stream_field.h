#pragma once

#include <iomanip>
#include <sstream>
#include <string>

// A table field as the stream library itself writes it: the reference the
// cell formatter is held to.
inline std::string streamField(double v, bool upper) {
  std::ostringstream out;
  out << std::setprecision(1) << std::scientific;
  if (upper) out << std::uppercase;
  out << std::setw(10) << v;
  return out.str();
}
