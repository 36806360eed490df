#pragma once

#include <cstdint>
#include <string>

// A matrix file with every cell below the diagonal stored with probability
// `density`, values drawn from a list with zeros and -0.0, diagonal zeros now
// and then; when `odd`, also columns out of order, repeated, on or above the
// diagonal.
std::string randomMatrix(std::uint32_t n, double density, bool odd, unsigned pattern);
