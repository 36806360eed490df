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
// place only once it is complete (platform/replacing_file.h). With a thread
// of its own the writes are made there, each while the next is gathered, so
// that the conversion goes on as the system takes the text.
class OutputText final : public TextOut {
 public:
  // False when the file cannot be made beside `target`.
  bool create(const std::filesystem::path& target, bool ownThread);
  void write(const char* data, std::size_t size) override;
  // Writes what is gathered and puts the file in target's place.
  void replace();
  // The writes made on the thread of its own.
  std::uint64_t writesOnThread() const { return writesOnThread_; }

 private:
  void handOver();
  void finishWriting();

  // Declared so that the thread, last, goes first.
  ReplacingFile file_;
  std::vector<char> gathered_[2];  // one gathered here, one written there
  int gathering_ = 0;
  bool writing_ = false;  // a write is at work on the other
  bool failed_ = false;   // a write failed
  std::uint64_t writesOnThread_ = 0;
  WorkCrew::Job job_;
  std::unique_ptr<WorkCrew> writer_;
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
  // Items 0..count-1, a round's worth at most, formatted on the crew while
  // the caller goes on, and written to `out` at the next call of either:
  // what `format` reads must stay until then. With an empty crew, at once.
  void writeLater(std::uint64_t count, Format format, TextOut& out);
  // Writes the round formatted last, if any.
  void drain(TextOut& out);
  // Waits for the round at work, if any, which is then not written: what
  // its format reads may go.
  void settle();
  ~TextRounds() { settle(); }
  // The most items writeLater() takes.
  std::uint64_t roundItems() const;
  // The rounds the crew has formatted.
  std::uint64_t roundsOnCrew() const { return roundsOnCrew_; }

 private:
  struct Round {
    std::uint64_t first = 0, last = 0;
    Format later;                                  // what writeLater() formats
    std::vector<std::unique_ptr<char[]>> buffers;  // one a share
    std::vector<char*> ends;
    WorkCrew::Job job;
  };
  void writeRound(const Round& round, TextOut& out) const;

  WorkCrew& crew_;
  const std::size_t shareItems_;
  Round rounds_[2];
  const Format* format_ = nullptr;
  Round* pending_ = nullptr;  // formatted by writeLater(), not yet written
  std::uint64_t roundsOnCrew_ = 0;
};
