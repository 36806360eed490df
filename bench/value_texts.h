#pragma once

// Values as the dense workload holds them: magnitudes 0.001 to 1000 drawn
// uniformly, either sign, mostly 16 or 17 digits long.
#include <random>
#include <vector>

inline std::vector<double> denseWorkloadValues(std::size_t count) {
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> magnitude(0.001, 1000.0);
  std::vector<double> values(count);
  for (double& v : values) v = (random() & 1 ? -1.0 : 1.0) * magnitude(random);
  return values;
}
