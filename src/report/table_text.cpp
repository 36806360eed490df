/*
 * Gathers the table's fields in one growing buffer. Each field is written where room() points,
 * then atEnd() takes its end as the new size and flushes once that reaches flushAt_. Kept text has
 * the largest size_t as that limit, so it stays in memory until a sent text appends it.
 */
#include "report/table_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/progress.h"
#include "platform/text_mode.h"

namespace {

// Blank cells go in pieces of at most this many bytes beyond the flush size,
// however long their run: a row of a huge order is gigabytes of them.
constexpr std::size_t kBlankPiece = 64 * 1024;

}  // namespace

TableText::TableText(const CellFormat& format)
    : format_(format),
      lineEnd_(textLineEnd()),
      lineEndLength_(std::strlen(lineEnd_)),
      mode_(Mode::kKept),
      out_(nullptr),
      flushAt_(std::numeric_limits<std::size_t>::max()) {}

TableText::TableText(const CellFormat& format, std::ostream& out, std::size_t flushSize,
                     Progress* progress)
    : format_(format),
      lineEnd_(textLineEnd()),
      lineEndLength_(std::strlen(lineEnd_)),
      mode_(Mode::kSent),
      out_(&out),
      flushAt_(std::max<std::size_t>(flushSize, 1)),
      progress_(progress) {
  // Fewer than flushAt_ bytes wait when a field begins, so with a flush size up to kBlankPiece a
  // number never makes the buffer grow.
  reserve(std::min(flushAt_, kBlankPiece) + CellFormat::kMaxLength);
}

// An empty buffer asked for 10 bytes gets 4106, and at least doubles after that. An allocation
// that throws leaves the text as it was.
void TableText::grow(std::size_t bytes) {
  const std::size_t capacity = std::max(2 * capacity_, size_ + bytes + 4096);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void TableText::put(const char* text, std::size_t length) {
  std::memcpy(room(length), text, length);
  // data_ is read again here because room() may have moved the buffer.
  atEnd(data_.get() + size_ + length);
}

void TableText::blanks(std::uint64_t cells) {
  std::uint64_t bytes = cells * CellFormat::kWidth;
  while (bytes > 0) {
    // Sent text takes 150000 bytes as 65536, 65536 and 18928, with a possible flush after each.
    const std::size_t part = static_cast<std::size_t>(
        mode_ == Mode::kKept ? bytes : std::min<std::uint64_t>(bytes, kBlankPiece));
    std::memset(room(part), ' ', part);
    atEnd(data_.get() + size_ + part);
    bytes -= part;
  }
}

void TableText::lineEnd() { put(lineEnd_, lineEndLength_); }

void TableText::text(const char* s) {
  for (;;) {
    const char* const line = std::strchr(s, '\n');
    const std::size_t length =
        line == nullptr ? std::strlen(s) : static_cast<std::size_t>(line - s);
    if (length > 0) put(s, length);
    if (line == nullptr) return;
    lineEnd();
    s = line + 1;
  }
}

// Only for sent text, as out_ is null in a kept one; the share keeps its text until cleared.
void TableText::append(const TableText& share) {
  // Straight to the file: the share's text is as large as a write should be.
  flush();
  if (share.size_ > 0) {
    out_->write(share.data_.get(), static_cast<std::streamsize>(share.size_));
    sent(share.size_);
  }
}

void TableText::flush() {
  if (mode_ == Mode::kKept || size_ == 0) return;
  out_->write(data_.get(), static_cast<std::streamsize>(size_));
  sent(size_);
  size_ = 0;
}

void TableText::sent(std::size_t bytes) {
  sent_ += bytes;
  // Progress gets the running total, not this write's bytes.
  if (progress_ != nullptr) progress_->advance(sent_);
}
