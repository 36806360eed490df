#pragma once

#include <charconv>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

// Values as the dense workload holds them (make_matrix.cpp): magnitudes 0.001
// to 1000 drawn uniformly, either sign, mostly 16 or 17 digits long; the same
// values every time.
inline std::vector<double> denseWorkloadValues(std::size_t count) {
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  std::vector<double> values(count);
  for (double& v : values) v = (random() & 1 ? -1.0 : 1.0) * magnitude(random);
  return values;
}

// The same values as text, each as %.17g writes it and followed by a space.
inline std::string denseValuesText(std::size_t count) {
  std::string text;
  char value[32];
  for (const double v : denseWorkloadValues(count)) {
    text.append(value, std::to_chars(value, value + sizeof value, v,
                                     std::chars_format::general, 17)
                           .ptr);
    text += ' ';
  }
  return text;
}
