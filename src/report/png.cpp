#include "report/png.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const std::uint8_t kFilterNone = 0, kFilterUp = 2;
const std::size_t kChunkBytes = 64 * 1024;  // the most one IDAT chunk holds

void put32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

void writeBytes(std::ostream& out, const std::uint8_t* data, std::size_t size) {
  if (size > 0)
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A chunk: its data's length, its type, the data, the CRC of type and data.
void writeChunk(std::ostream& out, const char* type, const std::uint8_t* data,
                std::size_t size) {
  std::uint8_t head[8], tail[4];
  put32(head, static_cast<std::uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  // zlib's CRC-32 is the one PNG chunks carry (ISO 3309).
  uLong crc = crc32(crc32(0L, Z_NULL, 0), head + 4, 4);
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  put32(tail, static_cast<std::uint32_t>(crc));
  writeBytes(out, head, sizeof head);
  writeBytes(out, data, size);
  writeBytes(out, tail, sizeof tail);
}

// One row of the grid as pixels, each index `scale` times.
void expandRow(const std::uint8_t* cells, const PaletteImage& image,
               std::uint8_t* pixel) {
  if (image.scale == 1) {
    std::memcpy(pixel, cells, image.columns);
    return;
  }
  for (std::uint32_t c = 0; c < image.columns; ++c, pixel += image.scale)
    std::memset(pixel, cells[c], image.scale);
}

// The pixel rows deflated into IDAT chunks of `out`, as they are fed.
class ImageData {
 public:
  // Runs are what these images hold: run-length matching alone compresses
  // them about as well as the default search and several times faster.
  explicit ImageData(std::ostream& out) : out_(out), chunk_(kChunkBytes) {
    std::memset(&zs_, 0, sizeof zs_);
    // With these settings only the want of memory keeps it from starting.
    if (deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
      throw std::bad_alloc();
    zs_.next_out = chunk_.data();
    zs_.avail_out = static_cast<uInt>(chunk_.size());
  }
  ~ImageData() { deflateEnd(&zs_); }
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  // Z_NO_FLUSH cannot fail on a stream that started and has room to write.
  void feed(std::vector<std::uint8_t>& bytes) {
    zs_.next_in = bytes.data();
    zs_.avail_in = static_cast<uInt>(bytes.size());
    while (zs_.avail_in > 0) {
      if (zs_.avail_out == 0) spill();
      deflate(&zs_, Z_NO_FLUSH);
    }
  }

  // The end of the stream; a stream that does not end shows in out's state.
  void finish() {
    int status;
    do {
      if (zs_.avail_out == 0) spill();
      status = deflate(&zs_, Z_FINISH);
    } while (status == Z_OK);
    if (status == Z_STREAM_END && zs_.avail_out < chunk_.size()) spill();
    if (status != Z_STREAM_END) out_.setstate(std::ios_base::badbit);
  }

 private:
  void spill() {
    writeChunk(out_, "IDAT", chunk_.data(), chunk_.size() - zs_.avail_out);
    zs_.next_out = chunk_.data();
    zs_.avail_out = static_cast<uInt>(chunk_.size());
  }

  std::ostream& out_;
  std::vector<std::uint8_t> chunk_;
  z_stream zs_;
};

// The pixel rows. Each row is a filter byte and its indices; a row that
// repeats the one above goes as filter Up and zeros, which run-length
// matching takes as one run. Without an overlay every copy of a grid row
// repeats it; with one, each copy is painted and compared with the row above.
void writeImageData(std::ostream& out, const PaletteImage& image) {
  const std::size_t width = std::size_t{image.columns} * image.scale;
  std::vector<std::uint8_t> line(1 + width), repeat(1 + width, 0), painted, above;
  line[0] = kFilterNone;
  repeat[0] = kFilterUp;
  if (image.overlay) {
    painted.resize(1 + width);
    above.resize(1 + width);
  }
  ImageData data(out);
  for (std::uint32_t r = 0; r < image.rows; ++r) {
    expandRow(image.grid + std::size_t{r} * image.columns, image, line.data() + 1);
    if (!image.overlay) {
      data.feed(line);
      for (std::uint32_t copy = 1; copy < image.scale; ++copy) data.feed(repeat);
      continue;
    }
    for (std::uint32_t copy = 0; copy < image.scale; ++copy) {
      painted = line;
      image.overlay(r * image.scale + copy, painted.data() + 1);
      if (copy > 0 && painted == above) {
        data.feed(repeat);
      } else {
        data.feed(painted);
        above.swap(painted);
      }
    }
  }
  data.finish();
}

}  // namespace

void writePng(std::ostream& out, const PaletteImage& image) {
  writeBytes(out, kSignature, sizeof kSignature);

  std::uint8_t header[13];
  put32(header, image.columns * image.scale);
  put32(header + 4, image.rows * image.scale);
  header[8] = 8;   // bits a pixel
  header[9] = 3;   // indexed colour
  header[10] = 0;  // deflate
  header[11] = 0;  // the five filter types
  header[12] = 0;  // not interlaced
  writeChunk(out, "IHDR", header, sizeof header);

  std::uint8_t palette[256 * 3];
  std::memcpy(palette, image.palette, std::size_t{image.colours} * 3);
  writeChunk(out, "PLTE", palette, std::size_t{image.colours} * 3);

  writeImageData(out, image);
  writeChunk(out, "IEND", nullptr, 0);
}
