#include "platform/progress.h"

#include <algorithm>
#include <cstdio>

#include "texts/texts.h"

namespace {

// "45 % (5.6 of 12.5 GB)": done in the unit of the total.
std::string figures(std::uint64_t done, std::uint64_t total) {
  done = std::min(done, total);
  const auto percent =
      static_cast<unsigned>(100.0 * static_cast<double>(done) /
                            static_cast<double>(std::max<std::uint64_t>(total, 1)));
  char text[64];
  if (total < 1000) {
    std::snprintf(text, sizeof text, "%u %% (%llu of %llu bytes)", percent,
                  static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total));
    return text;
  }
  static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  std::size_t unit = 0;
  double scale = 1000.0;
  while (unit + 1 < sizeof kUnits / sizeof *kUnits &&
         static_cast<double>(total) >= scale * 1000.0) {
    scale *= 1000.0;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%u %% (%.1f of %.1f %s)", percent,
                static_cast<double>(done) / scale, static_cast<double>(total) / scale,
                kUnits[unit]);
  return text;
}

}  // namespace

std::string progressLine(const std::string& what, std::uint64_t done, std::uint64_t total,
                         unsigned width) {
  const std::string tail = " " + figures(done, total);
  const std::string start = kProgressStart;
  // Text in the last column would take the cursor to the next line, where
  // a carriage return could no longer reach it.
  const std::size_t room = width > 0 ? width - 1 : 0;
  if (start.size() + what.size() + tail.size() <= room) return start + what + tail;
  static const char kCut[] = "...";
  const std::size_t fixed = start.size() + sizeof kCut - 1 + tail.size();
  if (room > fixed)
    return start + kCut + what.substr(what.size() - (room - fixed)) + tail;
  return (start + what + tail).substr(0, room);
}

int Progress::Eraser::sync() {
  progress_.erase();
  return 0;
}

Progress::Progress(std::unique_ptr<StatusConsole> console, std::ostream& lines,
                   const ProgressPlan& plan)
    : console_(std::move(console)), lines_(&lines), plan_(plan) {}

Progress::~Progress() { finish(); }

void Progress::start(std::string_view what, std::optional<std::uint64_t> total) {
  finish();
  if (!console_ || !total || *total <= plan_.minBytes) return;
  what_ = what;
  total_ = *total;
  // A look at the clock for every thousandth of the work at most.
  step_ = std::max<std::uint64_t>(total_ / 1000, 1);
  next_ = Clock::now() + plan_.delay;
  update(0);
}

void Progress::finish() {
  erase();
  due_ = kNever;
}

void Progress::update(std::uint64_t done) {
  due_ = done < kNever - step_ ? done + step_ : kNever;
  const Clock::time_point now = Clock::now();
  if (now < next_) return;
  next_ = now + plan_.interval;
  draw(done);
}

void Progress::draw(std::uint64_t done) {
  // Looked at when the line is drawn anew, not at every update: a Windows
  // console takes a third of a millisecond to answer under Wine.
  if (shown_.empty()) width_ = console_->width();
  const std::string line = progressLine(what_, done, total_, width_);
  if (line.empty() || line == shown_) return;
  // Whatever the console's lines hold goes first. While the line shows they
  // have written nothing, or it would have been erased.
  if (shown_.empty()) lines_->flush();
  std::string text = "\r" + line;
  // A shorter line covers all of the one before.
  if (line.size() < covered_) text.append(covered_ - line.size(), ' ');
  if (!console_->write(text)) return lose();
  covered_ = std::max(covered_, line.size());
  if (shown_.empty()) tiedBefore_ = lines_->tie(&erasing_);
  shown_ = line;
  console_->showTitle(
      progressLine(what_, done, total_, std::numeric_limits<unsigned>::max()));
}

void Progress::erase() {
  if (shown_.empty()) return;
  lines_->tie(tiedBefore_);
  shown_.clear();
  const std::string blank = "\r" + std::string(covered_, ' ') + "\r";
  covered_ = 0;
  console_->restoreTitle();
  if (!console_->write(blank)) lose();
}

// A console that takes no more text (a terminal that has gone) shows nothing
// from now on.
void Progress::lose() {
  if (!shown_.empty()) {
    lines_->tie(tiedBefore_);
    console_->restoreTitle();
  }
  shown_.clear();
  console_.reset();
  due_ = kNever;
}
