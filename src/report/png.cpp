#include "report/png.h"

#include <zlib.h>

#include <cstring>
#include <limits>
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

// The signature, the image's header and its palette.
void writeHead(std::ostream& out, const PaletteImage& image) {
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
}

// zlib takes its memory where the rest of the program does, so that memory
// that runs out for it is found, and can be made to run out in tests, as
// theirs is.
voidpf zlibAllocate(voidpf, uInt items, uInt size) {
  if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size) return Z_NULL;
  return ::operator new (std::size_t{items} * size, std::nothrow);
}

void zlibFree(voidpf, voidpf address) { ::operator delete(address); }

// The pixel rows deflated into IDAT chunks of an output, as they are fed.
// Its memory, zlib's and the chunk's, is had on construction.
class ImageData {
 public:
  // Runs are what these images hold: run-length matching alone compresses
  // them about as well as the default search and several times faster.
  ImageData() : chunk_(kChunkBytes) {
    std::memset(&zs_, 0, sizeof zs_);
    zs_.zalloc = zlibAllocate;
    zs_.zfree = zlibFree;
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
  void feed(std::ostream& out, std::vector<std::uint8_t>& bytes) {
    zs_.next_in = bytes.data();
    zs_.avail_in = static_cast<uInt>(bytes.size());
    while (zs_.avail_in > 0) {
      if (zs_.avail_out == 0) spill(out);
      deflate(&zs_, Z_NO_FLUSH);
    }
  }

  // The end of the stream; a stream that does not end shows in out's state.
  void finish(std::ostream& out) {
    int status;
    do {
      if (zs_.avail_out == 0) spill(out);
      status = deflate(&zs_, Z_FINISH);
    } while (status == Z_OK);
    if (status == Z_STREAM_END && zs_.avail_out < chunk_.size()) spill(out);
    if (status != Z_STREAM_END) out.setstate(std::ios_base::badbit);
  }

 private:
  void spill(std::ostream& out) {
    writeChunk(out, "IDAT", chunk_.data(), chunk_.size() - zs_.avail_out);
    zs_.next_out = chunk_.data();
    zs_.avail_out = static_cast<uInt>(chunk_.size());
  }

  std::vector<std::uint8_t> chunk_;
  z_stream zs_;
};

}  // namespace

// Each row of pixels is a filter byte and its indices: `line` as the grid
// draws it, `repeat` filter Up and zeros for a row that repeats the one
// above, and with an overlay `painted` and the row `above` it.
struct PngWriter::Parts {
  explicit Parts(std::size_t width) : line(1 + width), repeat(1 + width, 0) {}
  std::vector<std::uint8_t> line, repeat, painted, above;
  ImageData data;
};

PngWriter::PngWriter(const PaletteImage& image)
    : image_(image),
      parts_(std::make_unique<Parts>(std::size_t{image.columns} * image.scale)) {
  parts_->line[0] = kFilterNone;
  parts_->repeat[0] = kFilterUp;
  if (image.overlay) {
    parts_->painted.resize(parts_->line.size());
    parts_->above.resize(parts_->line.size());
  }
}

PngWriter::~PngWriter() = default;

// A row that repeats the one above goes as filter Up and zeros, which
// run-length matching takes as one run. Without an overlay every copy of a
// grid row repeats it; with one, each copy is painted and compared with the
// row above.
void PngWriter::write(std::ostream& out) {
  const PaletteImage& image = image_;
  writeHead(out, image);

  Parts& p = *parts_;
  for (std::uint32_t r = 0; r < image.rows; ++r) {
    expandRow(image.grid + std::size_t{r} * image.columns, image, p.line.data() + 1);
    if (!image.overlay) {
      p.data.feed(out, p.line);
      for (std::uint32_t copy = 1; copy < image.scale; ++copy) p.data.feed(out, p.repeat);
      continue;
    }
    for (std::uint32_t copy = 0; copy < image.scale; ++copy) {
      // Rows of one size: copied over, never grown.
      p.painted = p.line;
      image.overlay(r * image.scale + copy, p.painted.data() + 1);
      if (copy > 0 && p.painted == p.above) {
        p.data.feed(out, p.repeat);
      } else {
        p.data.feed(out, p.painted);
        p.above.swap(p.painted);
      }
    }
  }
  p.data.finish(out);
  writeChunk(out, "IEND", nullptr, 0);
}
