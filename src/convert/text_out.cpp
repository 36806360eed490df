#include "convert/text_out.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kGathered = 1 << 20;

}  // namespace

bool OutputText::create(const std::filesystem::path& target) {
  gathered_.reserve(kGathered);
  return file_.create(target);
}

void OutputText::write(const char* data, std::size_t size) {
  if (gathered_.size() + size > kGathered) flush();
  if (size >= kGathered) {
    if (!file_.write(data, size)) throw WriteFailed();
    return;
  }
  gathered_.insert(gathered_.end(), data, data + size);
}

void OutputText::flush() {
  if (!gathered_.empty() && !file_.write(gathered_.data(), gathered_.size()))
    throw WriteFailed();
  gathered_.clear();
}

void OutputText::replace() {
  flush();
  if (!file_.replace()) throw WriteFailed();
}

TextRounds::TextRounds(WorkCrew& crew, std::size_t shareItems, std::size_t itemBytes)
    : crew_(crew), shareItems_(std::max<std::size_t>(shareItems, 1)) {
  const unsigned shares = std::max(crew.size(), 1u);
  for (Round& round : rounds_) {
    for (unsigned w = 0; w < shares; ++w)
      round.buffers.emplace_back(new char[shareItems_ * itemBytes]);
    round.ends.resize(shares);
    round.job = [this, &round](unsigned w) {
      const std::uint64_t first = std::min(round.last, round.first + w * shareItems_);
      const std::uint64_t last = std::min(round.last, first + shareItems_);
      round.ends[w] = (*format_)(first, last, round.buffers[w].get());
    };
  }
}

void TextRounds::writeRound(const Round& round, TextOut& out) const {
  for (std::size_t w = 0; w < round.buffers.size(); ++w)
    out.write(round.buffers[w].get(),
              static_cast<std::size_t>(round.ends[w] - round.buffers[w].get()));
}

void TextRounds::write(std::uint64_t count, const Format& format, TextOut& out) {
  format_ = &format;
  if (crew_.size() == 0) {
    Round& round = rounds_[0];
    for (std::uint64_t first = 0; first < count; first += shareItems_) {
      round.first = first;
      round.last = std::min<std::uint64_t>(count, first + shareItems_);
      round.job(0);
      writeRound(round, out);
    }
    return;
  }
  // The crew formats into rounds_: whichever way this ends (a write that
  // fails), it is done first.
  const CrewWait waiting(crew_);
  const std::uint64_t roundItems = std::uint64_t{shareItems_} * crew_.size();
  Round* formatting = nullptr;
  for (std::uint64_t next = 0;;) {
    Round& round = formatting == &rounds_[0] ? rounds_[1] : rounds_[0];
    const bool planned = next < count;
    if (formatting != nullptr && !crew_.wait()) throw std::bad_alloc();
    if (planned) {
      round.first = next;
      round.last = next = std::min(count, next + roundItems);
      crew_.start(round.job);
      ++roundsOnCrew_;
    }
    if (formatting != nullptr) writeRound(*formatting, out);
    if (!planned) return;
    formatting = &round;
  }
}
