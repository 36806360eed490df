#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/replacing_file.h"
#include "work/work_crew.h"

// Where a conversion's text goes: all of it, or WriteFailed is thrown, which
// ends the conversion wherever it is.
struct WriteFailed {};

class TextOut {
 public:
  virtual void write(const char* data, std::size_t size) = 0;

 protected:
  ~TextOut() = default;
};

// The text of OUT, gathered into large writes of a file that takes OUT's
// place only once it is complete (platform/replacing_file.h).
class OutputText final : public TextOut {
 public:
  // False when the file cannot be made beside `target`.
  bool create(const std::filesystem::path& target);
  void write(const char* data, std::size_t size) override;
  // Writes what is gathered and puts the file in target's place.
  void replace();

 private:
  void flush();

  ReplacingFile file_;
  std::vector<char> gathered_;
};

// Text of many short items (an entry's line, a value), formatted on a crew a
// round at a time and written in the items' order:
//
//   plan round r + 1 -> the crew formats it, a share of items a thread
//                        meanwhile round r is written here
//
// With an empty crew every share is formatted here in turn.
class TextRounds {
 public:
  // Formats items first..last-1 into `to`, which has room for itemBytes
  // each; returns the end of their text.
  using Format = std::function<char*(std::uint64_t first, std::uint64_t last, char* to)>;

  // Shares of `shareItems` items of at most `itemBytes` bytes each.
  TextRounds(WorkCrew& crew, std::size_t shareItems, std::size_t itemBytes);

  // Items 0..count-1 to `out`.
  void write(std::uint64_t count, const Format& format, TextOut& out);
  // The rounds the crew has formatted.
  std::uint64_t roundsOnCrew() const { return roundsOnCrew_; }

 private:
  struct Round {
    std::uint64_t first = 0, last = 0;
    std::vector<std::unique_ptr<char[]>> buffers;  // one a share
    std::vector<char*> ends;
    WorkCrew::Job job;
  };
  void writeRound(const Round& round, TextOut& out) const;

  WorkCrew& crew_;
  const std::size_t shareItems_;
  Round rounds_[2];
  const Format* format_ = nullptr;
  std::uint64_t roundsOnCrew_ = 0;
};
