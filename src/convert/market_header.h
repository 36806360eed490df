#pragma once

#include <cstdint>
#include <istream>
#include <optional>

#include "check/findings.h"

// The head of a Matrix Market file: the banner
//   %%MatrixMarket matrix FORMAT FIELD SYMMETRY
// (its words after the first in any case, as the format's readers take them),
// then any comment lines (beginning with '%') and empty lines, then the size
// line: ROWS COLUMNS, and ENTRIES for the format 'coordinate'.

// The first bytes of every Matrix Market file.
inline constexpr char kMarketBanner[] = "%%MatrixMarket";

enum class MarketFormat : std::uint8_t { kCoordinate, kArray };
enum class MarketField : std::uint8_t { kReal, kInteger, kPattern };  // 'double' is real
enum class MarketSymmetry : std::uint8_t { kGeneral, kSymmetric, kSkewSymmetric };

struct MarketHeader {
  MarketFormat format = MarketFormat::kCoordinate;
  MarketField field = MarketField::kReal;
  MarketSymmetry symmetry = MarketSymmetry::kGeneral;
  std::uint32_t n = 0;  // rows = columns
  // The entries the data holds: the size line's for 'coordinate'; for an
  // array every cell, or those of the part below the diagonal and on it
  // (symmetric) or below it (skew-symmetric), column after column.
  std::uint64_t entries = 0;
  std::uint64_t sizeAt = 0;  // the size line's first byte
  std::uint64_t dataAt = 0;  // the first byte after the size line
};

// Whether `in` begins as a Matrix Market file does, after a UTF-8 byte order
// mark if there is one; reads a few bytes of it.
bool isMarketFile(std::istream& in);

// Reads the head from the start of `in`, which must be a Matrix Market file;
// a head this program does not convert gives the finding that says why. Only
// the order is held to the 4 GiB rule here; the entries below the diagonal,
// once known, are the caller's to hold to it.
struct HeaderRead {
  std::optional<MarketHeader> header;
  Finding fault;  // when there is no header
};
HeaderRead readMarketHeader(std::istream& in);
