#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>

#include "report/cell_format.h"

class Progress;

// The triangle table's text as it is made, field by field, in memory, with
// this platform's line ends. Either sent to a file, where it goes in writes
// of at least `flushSize` bytes and at flush(); or kept whole, as one
// thread's share of a round is until it is written in its place. A sent text
// tells `progress`, if any, the bytes it has written at each write.
class TableText {
 public:
  explicit TableText(const CellFormat& format);
  TableText(const CellFormat& format, std::ostream& out, std::size_t flushSize,
            Progress* progress = nullptr);
  TableText(const TableText&) = delete;
  TableText& operator=(const TableText&) = delete;
  // What a moved-from text held is gone with it; it is not used again.
  TableText(TableText&&) noexcept = default;

  void count(std::uint64_t k) { atEnd(format_.count(room(CellFormat::kMaxLength), k)); }
  void value(double v, bool upper) {
    atEnd(format_.value(room(CellFormat::kMaxLength), v, upper));
  }
  void blanks(std::uint64_t cells);
  void lineEnd();
  // Text whose every '\n' is a line end.
  void text(const char* s);
  // Sent text: all of `share`'s text, after this one's.
  void append(const TableText& share);

  void reserve(std::size_t bytes) { room(bytes); }
  void clear() { size_ = 0; }
  // Sent text: writes what has not been written yet.
  void flush();

 private:
  enum class Mode { kKept, kSent };

  // Room for `bytes` more; the buffer grows when it must. Inline, with the
  // check for a flush: every field passes here.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  void atEnd(char* end) {
    size_ = static_cast<std::size_t>(end - data_.get());
    if (size_ >= flushAt_) flush();
  }
  void grow(std::size_t bytes);
  void put(const char* text, std::size_t length);
  void sent(std::size_t bytes);

  const CellFormat& format_;
  const char* lineEnd_;
  std::size_t lineEndLength_;
  Mode mode_;
  std::ostream* out_;  // kSent: where the text goes
  // The size at which the text is written: the flush size when it is sent,
  // never when it is kept, so that one comparison serves every field.
  std::size_t flushAt_;
  Progress* progress_ = nullptr;
  std::uint64_t sent_ = 0;  // the bytes written to out_
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};
