#include "convert/text_out.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The bytes of one write: larger writes made Linux take larger pieces of
// memory for the file's pages, which now and then cost it twice the time
// (W1 converted back, 0.4 s or 1.4 s with 4 MiB writes).
constexpr std::size_t kGathered = 1 << 20;

}  // namespace

bool OutputText::create(const std::filesystem::path& target, bool ownThread) {
  for (std::vector<char>& gathered : gathered_) gathered.reserve(kGathered);
  writing_.reserve(64);
  if (!file_.create(target)) return false;
  if (ownThread) {
    job_ = [this](unsigned) {
      if (!file_.write(writing_.data(), writing_.size())) failed_ = true;
    };
    writer_ = std::make_unique<WorkCrew>(1);
  }
  return true;
}

void OutputText::write(const char* data, std::size_t size) {
  while (size > 0) {
    std::vector<char>& gathered = gathered_[gathering_];
    const std::size_t part = std::min(size, kGathered - gathered.size());
    gathered.insert(gathered.end(), data, data + part);
    data += part;
    size -= part;
    if (gathered.size() == kGathered) handOver({});
  }
}

void OutputText::writePieces(const std::vector<TextPiece>& pieces) { handOver(pieces); }

bool OutputText::waitPieces() {
  if (busy_) {
    writer_->wait();
    busy_ = false;
  }
  return !failed_;
}

// The writes before are waited for; then what is gathered and the pieces go
// to be written, there or here, and the other buffer gathers.
void OutputText::handOver(const std::vector<TextPiece>& pieces) {
  finishWriting();
  std::vector<char>& gathered = gathered_[gathering_];
  writing_.clear();
  if (!gathered.empty()) writing_.push_back({gathered.data(), gathered.size()});
  writing_.insert(writing_.end(), pieces.begin(), pieces.end());
  if (writer_ == nullptr || writer_->size() == 0) {
    if (!file_.write(writing_.data(), writing_.size())) throw WriteFailed();
    gathered.clear();
    return;
  }
  gathering_ = 1 - gathering_;
  gathered_[gathering_].clear();
  writer_->start(job_);
  busy_ = true;
  ++writesOnThread_;
}

void OutputText::finishWriting() {
  if (!waitPieces()) throw WriteFailed();
}

void OutputText::replace() {
  if (!gathered_[gathering_].empty()) handOver({});
  finishWriting();
  if (!file_.replace()) throw WriteFailed();
}

TextRounds::TextRounds(WorkCrew& crew, std::size_t shareItems, std::size_t itemBytes)
    : crew_(crew), shareItems_(std::max<std::size_t>(shareItems, 1)) {
  const unsigned shares = std::max(crew.size(), 1u);
  for (Round& round : rounds_) {
    round.buffers.reserve(shares);
    for (unsigned w = 0; w < shares; ++w)
      round.buffers.push_back(std::make_unique<char[]>(shareItems_ * itemBytes));
    round.ends.resize(shares);
    round.pieces.resize(shares);
    round.job = [this, &round](unsigned w) {
      const std::uint64_t first = std::min(round.last, round.first + w * shareItems_);
      const std::uint64_t last = std::min(round.last, first + shareItems_);
      round.ends[w] = (*format_)(first, last, round.buffers[w].get());
    };
  }
}

// A round formatted on the crew goes to be written where it is; one
// formatted here is copied.
void TextRounds::writeRound(Round& round, TextOut& out) {
  if (crew_.size() == 0) {
    for (std::size_t w = 0; w < round.buffers.size(); ++w)
      out.write(round.buffers[w].get(),
                static_cast<std::size_t>(round.ends[w] - round.buffers[w].get()));
    return;
  }
  for (std::size_t w = 0; w < round.buffers.size(); ++w)
    round.pieces[w] = {round.buffers[w].get(),
                       static_cast<std::size_t>(round.ends[w] - round.buffers[w].get())};
  out.writePieces(round.pieces);
  // The round written before is written now.
  written_ = &round;
  out_ = &out;
}

// The crew formats `round`, once it is written from where it was.
void TextRounds::startRound(Round& round) {
  if (written_ == &round) {
    written_ = nullptr;
    if (!out_->waitPieces()) throw WriteFailed();
  }
  crew_.start(round.job);
  ++roundsOnCrew_;
}

std::uint64_t TextRounds::roundItems() const {
  return std::uint64_t{shareItems_} * std::max(crew_.size(), 1u);
}

void TextRounds::settle() {
  if (pending_ != nullptr) {
    pending_ = nullptr;
    crew_.wait();
  }
  if (written_ != nullptr) {
    written_ = nullptr;
    out_->waitPieces();
  }
}

void TextRounds::drain(TextOut& out) {
  if (pending_ == nullptr) return;
  Round& round = *pending_;
  pending_ = nullptr;
  if (!crew_.wait()) throw std::bad_alloc();
  writeRound(round, out);
}

void TextRounds::writeLater(std::uint64_t count, Format format, TextOut& out) {
  Round& round = pending_ == &rounds_[0] ? rounds_[1] : rounds_[0];
  drain(out);
  round.later = std::move(format);
  format_ = &round.later;
  round.first = 0;
  round.last = count;
  if (crew_.size() == 0) {
    round.job(0);
    writeRound(round, out);
    return;
  }
  startRound(round);
  pending_ = &round;
}

void TextRounds::write(std::uint64_t count, const Format& format, TextOut& out) {
  drain(out);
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
    if (formatting != nullptr) {
      if (!crew_.wait()) throw std::bad_alloc();
      writeRound(*formatting, out);
    }
    if (!planned) return;
    round.first = next;
    round.last = next = std::min(count, next + roundItems);
    startRound(round);
    formatting = &round;
  }
}
