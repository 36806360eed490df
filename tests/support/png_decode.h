#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A PNG file of 8-bit palette indices as a reader sees it, decoded with
// nothing of the program's: its chunks and their CRCs checked by zlib's
// crc32, its image data inflated by zlib and unfiltered here.
struct DecodedPng {
  std::string error;  // "" when the file is a valid image of this kind
  std::uint32_t width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> pixels;  // width * height palette indices, row by row
};

// Accepts only what a palette image of 8 bits a pixel may hold: the
// signature, IHDR first, one PLTE before the image data, consecutive IDAT
// chunks, IEND last and empty; ancillary chunks are skipped, any other
// critical one is an error. Every row's filter byte must be one of the five.
DecodedPng decodePng(const std::string& file);
