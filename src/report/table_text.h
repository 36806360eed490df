#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>

#include "report/cell_format.h"

// The triangle table's text as it is made, field by field, in memory, with
// this platform's line ends. Sent to a file, it goes there in writes of at
// least `flushSize` bytes and at the end; otherwise it keeps all it is given,
// as one thread's share of a round does until it is written in its place.
class TableText {
 public:
  explicit TableText(const CellFormat& format);
  ~TableText() { flush(); }
  TableText(const TableText&) = delete;
  TableText& operator=(const TableText&) = delete;
  TableText(TableText&& other) noexcept
      : format_(other.format_),
        lineEnd_(other.lineEnd_),
        lineEndLength_(other.lineEndLength_),
        out_(other.out_),
        flushSize_(other.flushSize_),
        data_(std::move(other.data_)),
        capacity_(other.capacity_),
        size_(other.size_) {
    other.out_ = nullptr;
    other.flushSize_ = static_cast<std::size_t>(-1);
    other.capacity_ = other.size_ = 0;
  }

  // From now on the text goes to `out`.
  void sendTo(std::ostream& out, std::size_t flushSize);

  void count(std::uint64_t k) { atEnd(format_.count(room(CellFormat::kMaxLength), k)); }
  void value(double v, bool upper) {
    atEnd(format_.value(room(CellFormat::kMaxLength), v, upper));
  }
  void blanks(std::uint64_t cells);
  void lineEnd();
  // Text whose every '\n' is a line end.
  void text(const char* s);
  // All of `share`'s text, after this one's.
  void append(const TableText& share);

  void reserve(std::size_t bytes) { room(bytes); }
  void clear() { size_ = 0; }
  void flush();

 private:
  // Room for `bytes` more; the buffer grows when it must. Inline, with the
  // check for a flush: every field passes here.
  char* room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  void atEnd(char* end) {
    size_ = static_cast<std::size_t>(end - data_.get());
    if (size_ >= flushSize_) flush();
  }
  void grow(std::size_t bytes);
  void put(const char* text, std::size_t length);

  const CellFormat& format_;
  const char* lineEnd_;
  std::size_t lineEndLength_;
  std::ostream* out_ = nullptr;
  std::size_t flushSize_ = static_cast<std::size_t>(-1);  // never, kept whole
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};
