/*
 * Decodes a palette PNG in stages, each returning an error text that is empty on success. The file
 * is cut into chunks, their order and fields are checked while palette and compressed data are
 * gathered, the data is inflated, and the row filters are undone. A stage runs only when those
 * before it succeeded, and later stages lean on that: nonzero sizes, a chunk list ending in IEND,
 * and a buffer of exactly the expected length.
 */
#include "support/png_decode.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// data points into the file's string, which must outlive the chunk.
struct Chunk {
  std::string type;
  const unsigned char* data;
  std::uint32_t length;
};

// Big-endian, as PNG stores its numbers: 00 00 01 02 gives 258.
std::uint32_t get32(const unsigned char* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 |
         std::uint32_t{at[2]} << 8 | at[3];
}

// The file cut into its chunks, each CRC checked, IEND last and nothing after.
std::string splitChunks(const std::string& file, std::vector<Chunk>& chunks) {
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0)
    return "no PNG signature";
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  // at never passes the file's size, so the subtractions below cannot wrap.
  for (std::size_t at = 8; chunks.empty() || chunks.back().type != "IEND";) {
    // Length, type and CRC take 4 bytes each, so a chunk is at least 12.
    if (file.size() - at < 12) return "file ends inside a chunk or before IEND";
    const std::uint32_t length = get32(bytes + at);
    const std::string type(file, at + 4, 4);
    if (length > file.size() - at - 12) return type + " runs past the end of the file";
    // The CRC covers type and data but not the length field, hence the start at + 4 and the 4
    // extra bytes.
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes + at + 4, static_cast<uInt>(length) + 4));
    if (crc != get32(bytes + at + 8 + length)) return type + " has a wrong CRC";
    chunks.push_back({type, bytes + at + 8, length});
    at += 12 + std::size_t{length};
    if (type == "IEND" && at != file.size()) return "bytes after IEND";
  }
  return "";
}

// IHDR first, of an 8-bit palette image; one PLTE before the image data;
// the IDAT chunks in one run; IEND empty. Ancillary chunks are skipped.
std::string readChunks(const std::vector<Chunk>& chunks, DecodedPng& png,
                       std::string& idat) {
  const Chunk& header = chunks.front();
  if (header.type != "IHDR" || header.length != 13)
    return "the first chunk is not a 13-byte IHDR";
  const unsigned char* h = header.data;
  png.width = get32(h);
  png.height = get32(h + 4);
  // The side limit of 16384 also bounds the buffer inflateAll allocates, at 16385 * 16384 bytes
  // plus one.
  if (png.width == 0 || png.height == 0 || png.width > 1u << 14 ||
      png.height > 1u << 14 || h[8] != 8 || h[9] != 3 || h[10] != 0 || h[11] != 0 ||
      h[12] != 0)
    return "IHDR is not of an 8-bit palette image, not interlaced";
  bool idatEnded = false;
  for (std::size_t k = 1; k < chunks.size(); ++k) {
    const Chunk& c = chunks[k];
    // Any other chunk after image data closes the run, so IDAT, tEXt, IDAT is refused.
    if (!idat.empty() && c.type != "IDAT") idatEnded = true;
    if (c.type == "PLTE") {
      if (!png.palette.empty() || !idat.empty() || c.length == 0 || c.length % 3 != 0 ||
          c.length > 256 * 3)
        return "PLTE misplaced, repeated or of a wrong size";
      for (std::uint32_t i = 0; i < c.length; i += 3)
        png.palette.push_back({c.data[i], c.data[i + 1], c.data[i + 2]});
    } else if (c.type == "IDAT") {
      if (png.palette.empty() || idatEnded) return "IDAT before PLTE or not in one run";
      idat.append(reinterpret_cast<const char*>(c.data), c.length);
    } else if (c.type == "IEND") {
      if (c.length != 0 || idat.empty()) return "IEND not empty or before image data";
    } else if ((c.type[0] & 0x20) == 0) {
      // Bit 0x20 makes a letter lower case, which marks an ancillary chunk. A second IHDR ends up
      // here too.
      return "unknown critical chunk " + c.type;
    }
  }
  return "";
}

std::string inflateAll(const std::string& data, std::size_t expected,
                       std::vector<std::uint8_t>& raw) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return "inflateInit failed";
  raw.assign(expected + 1, 0);  // one byte more shows data past the image
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = raw.data();
  zs.avail_out = static_cast<uInt>(raw.size());
  // One call must do it all: a stream needing more than the buffer does not reach Z_STREAM_END.
  const int status = inflate(&zs, Z_FINISH);
  const std::size_t got = raw.size() - zs.avail_out;
  const uInt left = zs.avail_in;
  inflateEnd(&zs);
  if (status != Z_STREAM_END)
    return "image data does not inflate to its end (zlib status " +
           std::to_string(status) + ", " + std::to_string(got) + " bytes)";
  if (got != expected)
    return "image data inflates to " + std::to_string(got) + " bytes, not " +
           std::to_string(expected);
  if (left != 0) return "bytes after the end of the zlib stream";
  raw.resize(expected);
  return "";
}

// With a 10, b 20 and c 15, p is 15, the distances are 5, 5 and 0, and c wins. Ties go to a, then
// b, as PNG requires.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
            pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One byte a pixel: the byte before is the pixel to the left.
std::string unfilter(const std::vector<std::uint8_t>& raw, DecodedPng& png) {
  const std::size_t w = png.width;
  png.pixels.assign(w * png.height, 0);
  for (std::size_t y = 0; y < png.height; ++y) {
    const std::uint8_t* line = raw.data() + y * (w + 1);
    std::uint8_t* out = png.pixels.data() + y * w;
    const std::uint8_t* up = y > 0 ? out - w : nullptr;
    for (std::size_t x = 0; x < w; ++x) {
      // Neighbours come from pixels already unfiltered, so rows must run downwards and pixels left
      // to right; outside the image they count as 0.
      const int a = x > 0 ? out[x - 1] : 0, b = up ? up[x] : 0,
                c = x > 0 && up ? up[x - 1] : 0;
      const int v = line[1 + x];
      switch (line[0]) {
        case 0:
          out[x] = static_cast<std::uint8_t>(v);
          break;
        case 1:
          // Sums wrap modulo 256: 250 + 10 gives 4.
          out[x] = static_cast<std::uint8_t>(v + a);
          break;
        case 2:
          out[x] = static_cast<std::uint8_t>(v + b);
          break;
        case 3:
          // The sum is halved as an int, before any wrapping: 200 and 100 give 150.
          out[x] = static_cast<std::uint8_t>(v + (a + b) / 2);
          break;
        case 4:
          out[x] = static_cast<std::uint8_t>(v + paeth(a, b, c));
          break;
        default:
          return "row " + std::to_string(y) + " has filter type " +
                 std::to_string(line[0]);
      }
    }
  }
  return "";
}

}  // namespace

DecodedPng decodePng(const std::string& file) {
  DecodedPng png;
  std::vector<Chunk> chunks;
  std::string idat;
  std::vector<std::uint8_t> raw;
  png.error = splitChunks(file, chunks);
  if (png.error.empty()) png.error = readChunks(chunks, png, idat);
  if (png.error.empty())
    png.error = inflateAll(idat, (std::size_t{png.width} + 1) * png.height, raw);
  if (png.error.empty()) png.error = unfilter(raw, png);
  for (std::size_t k = 0; png.error.empty() && k < png.pixels.size(); ++k)
    if (png.pixels[k] >= png.palette.size())
      png.error = "pixel " + std::to_string(k) + " is past the palette";
  // Width, height and palette may stay set after an error; pixels do not.
  if (!png.error.empty()) png.pixels.clear();
  return png;
}
