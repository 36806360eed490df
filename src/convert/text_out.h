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

// Text that stays where it is while it is written.
using TextPiece = ReplacingFile::Piece;

class TextOut {
 public:
  // Copied: `data` may go once this returns.
  virtual void write(const char* data, std::size_t size) = 0;
  // After the text before them, and read where they are until waitPieces()
  // returns (or write() or writePieces() does): they must stay unchanged
  // until then.
  virtual void writePieces(const std::vector<TextPiece>& pieces) = 0;
  // Waits until the pieces handed over are written; false when a write has
  // failed, which every write after it then says too.
  virtual bool waitPieces() = 0;

 protected:
  ~TextOut() = default;
};

// The text of OUT, written to a file that takes OUT's place only once it is
// complete (platform/replacing_file.h): short texts gathered into large
// writes, pieces written where they are. With a thread of its own the writes
// are made there, each while the next text is gathered or made, so that the
// conversion goes on as the system takes the text.
class OutputText final : public TextOut {
 public:
  // False when the file cannot be made beside `target`.
  bool create(const std::filesystem::path& target, bool ownThread);
  void write(const char* data, std::size_t size) override;
  void writePieces(const std::vector<TextPiece>& pieces) override;
  bool waitPieces() override;
  // Writes what is gathered and puts the file in target's place.
  void replace();
  // The writes made on the thread of its own: gathered texts, and pieces
  // handed over together.
  std::uint64_t writesOnThread() const { return writesOnThread_; }

 private:
  void handOver(const std::vector<TextPiece>& pieces);
  void finishWriting();

  // Declared so that the thread, last, goes first.
  ReplacingFile file_;
  std::vector<char> gathered_[2];  // one gathered here, one written there
  int gathering_ = 0;
  std::vector<TextPiece> writing_;  // what the thread writes
  bool busy_ = false;               // the thread is at work on it
  bool failed_ = false;             // a write failed
  std::uint64_t writesOnThread_ = 0;
  WorkCrew::Job job_;
  std::unique_ptr<WorkCrew> writer_;
};

// Text of many short items (an entry's line, a value), formatted on a crew a
// round at a time and written in the items' order:
//
//   plan round r + 1 -> the crew formats it, a share of items a thread
//                        meanwhile round r is written where it was formatted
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
  // its format reads may go; and for the rounds being written.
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
    std::vector<TextPiece> pieces;  // the buffers' text
    WorkCrew::Job job;
  };
  void writeRound(Round& round, TextOut& out);
  void startRound(Round& round);

  WorkCrew& crew_;
  const std::size_t shareItems_;
  Round rounds_[2];
  const Format* format_ = nullptr;
  Round* pending_ = nullptr;  // formatted by writeLater(), not yet written
  Round* written_ = nullptr;  // being written from where it is, by `out_`
  TextOut* out_ = nullptr;
  std::uint64_t roundsOnCrew_ = 0;
};
