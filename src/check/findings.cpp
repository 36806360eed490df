#include "check/findings.h"

std::uint64_t Findings::total(Severity severity) const {
  std::uint64_t sum = 0;
  for (std::size_t k = 0; k < counts_.size(); ++k)
    if (severityOf(static_cast<Kind>(k)) == severity) sum += counts_[k];
  return sum;
}
