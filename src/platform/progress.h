#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/status_console.h"

// When the progress line shows.
struct ProgressPlan {
  // The program's: work of over 100 MB, which takes about a second or more,
  // shown once it has gone on for a quarter of a second, updated at most ten
  // times a second. Linked apart (progress_plan.cpp), so that a test build of
  // the program shows the line for the smallest work.
  static ProgressPlan forPeople();

  std::uint64_t minBytes = 100'000'000;  // work of no more bytes shows nothing
  // How long a stage goes on before its line first shows: shorter work needs
  // none, and a console window is ready to answer by then (Wine's first
  // answer waits until about a fifth of a second after the start).
  std::chrono::milliseconds delay{250};
  std::chrono::milliseconds interval{100};  // the least time between two updates
};

// How far long work has come, where a person watches standard error: one
// line, "tritable: writing output.txt 45 % (5.6 of 12.5 GB)", and on Windows
// the console window's title. The work is a stage at a time, of a number of
// bytes known beforehand. The line is erased before `lines`, the stream of
// the console's own lines, writes anything (the stream is tied to one that
// erases it while it shows), and at the end of each stage, so that the
// console ends as it would without it. Without a console nothing shows, and
// an advance costs one comparison. Only the thread that made it may use it.
class Progress {
 public:
  // Nobody watches: nothing shows.
  Progress() = default;
  Progress(std::unique_ptr<StatusConsole> console, std::ostream& lines,
           const ProgressPlan& plan);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // A stage of `total` bytes, `what` ("writing output.txt") being done: shown
  // when the total is known and over the plan's least.
  void start(std::string_view what, std::optional<std::uint64_t> total);
  // `done` of the stage's bytes are done.
  void advance(std::uint64_t done) {
    if (done >= due_) update(done);
  }
  // The stage is over: its line goes, and the title is given back.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  // Flushed before `lines` writes, while the line shows: it erases the line.
  class Eraser final : public std::streambuf {
   public:
    explicit Eraser(Progress& progress) : progress_(progress) {}

   private:
    int sync() override;
    Progress& progress_;
  };

  void update(std::uint64_t done);
  void draw(std::uint64_t done);
  void erase();
  void lose();

  std::unique_ptr<StatusConsole> console_;
  std::ostream* lines_ = nullptr;
  ProgressPlan plan_;
  Eraser eraser_{*this};
  std::ostream erasing_{&eraser_};
  std::ostream* tiedBefore_ = nullptr;  // what `lines` was tied to before
  std::string what_;
  std::uint64_t total_ = 0;
  std::uint64_t step_ = 1;      // the bytes between two looks at the clock
  std::uint64_t due_ = kNever;  // the next advance that looks
  Clock::time_point next_;      // the first time of the next update
  unsigned width_ = 0;          // the console's columns, as the line was drawn
  std::string shown_;           // the line as it shows; empty when it does not
  std::size_t covered_ = 0;     // the columns it has taken since it was erased
};

// A stage of `progress`, when there is one, for the scope it lives in.
class ProgressStage {
 public:
  ProgressStage(Progress* progress, std::string_view what,
                std::optional<std::uint64_t> total)
      : progress_(progress) {
    if (progress_ != nullptr) progress_->start(what, total);
  }
  ~ProgressStage() {
    if (progress_ != nullptr) progress_->finish();
  }
  ProgressStage(const ProgressStage&) = delete;
  ProgressStage& operator=(const ProgressStage&) = delete;

 private:
  Progress* progress_;
};

// The line of `what` with `done` of `total` bytes done, as wide as `width`
// allows: what is cut at its start rather than the figures.
std::string progressLine(const std::string& what, std::uint64_t done, std::uint64_t total,
                         unsigned width);
