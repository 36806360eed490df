/*
 * Turns a lower-triangular matrix, handed over piece by piece, into Matrix Market text with one "i
 * j VALUE" line per entry, checking the pairs as it goes. The calls must come in order: the size,
 * the diagonal values, the row starts, the pairs in file order, then the end. The row starts fix
 * the entry total, so the head and the whole diagonal are written then. Pairs gather in two
 * buffers that take turns, one formatted while the other fills; after a refusal no more are
 * gathered, but the checks go on.
 */
#include "convert/market_writer.h"

#include <algorithm>

#include "check/check_texts.h"
#include "check/pair_check.h"
#include "convert/number_text.h"
#include "texts/texts.h"

namespace {

// The bytes of one line "i j VALUE\n".
constexpr std::size_t kLineBytes = 2 * kIntegerBytes + kValueBytes + 3;

char* putEntry(char* to, std::uint64_t i, std::uint64_t j, double value) {
  to = putInteger(to, i);
  *to++ = ' ';
  to = putInteger(to, j);
  *to++ = ' ';
  to = putValue(to, value);
  *to++ = '\n';
  return to;
}

// A name on a line of its own: control bytes would end or garble it.
std::string oneLine(const std::string& name) {
  std::string line = name;
  // Compared as unsigned: where char is signed, bytes from 0x80 up, as in UTF-8 names, would count
  // as below 0x20 and be replaced.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return line;
}

}  // namespace

MarketWriter::MarketWriter(const std::string& source, WorkCrew& crew,
                           const WorkPlan& plan, TextOut& out)
    : source_(source), rounds_(crew, plan.writeShare, kLineBytes), out_(out) {}

// Raised to an error so that the count pairs and pairsEnd look at leaves zero, which stops further
// output.
void MarketWriter::refuse(Kind kind, std::uint64_t at, std::string text) {
  Finding finding{kind, true, at, std::move(text)};
  finding.severity = Severity::kError;
  refusals_.report(std::move(finding));
}

void MarketWriter::order(std::uint32_t n) {
  n_ = n;
  // Rows count from 1, so cell 0 goes unused; a diagonal cell not given stays 0.0.
  diag_.assign(std::size_t{n} + 1, 0.0);
}

void MarketWriter::diagonal(std::uint32_t i, const ValueRead& value) {
  diag_[i] = value.value;
}

// Only the pointer is kept: the array must outlive the calls to pairs and pairsEnd.
void MarketWriter::rowStarts(const std::int32_t* rowStart) {
  rowStart_ = rowStart;
  entries_ = rowStart[std::size_t{n_} + 1];
  rowEnd_ = rowStart[1];
  seenIn_.assign(std::size_t{n_} + 1, 0);
  room_ = static_cast<std::size_t>(rounds_.roundItems());
  for (Pending& pending : pending_) {
    pending.rows.resize(room_);
    pending.columns.resize(room_);
    pending.values.resize(room_);
  }

  // The diagonal is written in full, zeros too, so the size line counts n more than the pairs: n =
  // 3 with 2 pairs gives "3 3 5".
  const std::string head =
      std::string(kMarketHead) + kMarketComment + oneLine(source_) + "\n" +
      std::to_string(n_) + " " + std::to_string(n_) + " " +
      std::to_string(std::uint64_t{n_} + static_cast<std::uint64_t>(entries_)) + "\n";
  out_.write(head.data(), head.size());
  const double* const diag = diag_.data();
  rounds_.write(
      n_,
      [diag](std::uint64_t first, std::uint64_t last, char* to) {
        for (std::uint64_t k = first; k < last; ++k)
          to = putEntry(to, k + 1, k + 1, diag[k + 1]);
        return to;
      },
      out_);
  diag_ = std::vector<double>();
}

void MarketWriter::nextRow() {
  ++row_;
  rowEnd_ = rowStart_[row_ + 1];
}

void MarketWriter::pairs(const PairSpan& pairs) {
  const std::uint32_t whole = pairs.lastHasColumn ? pairs.count : pairs.count - 1;
  for (std::uint32_t p = 0; p < whole;) {
    // Steps over empty rows too: with row starts 0, 0, 2 for rows 1 to 3, pair 0 passes row 1 and
    // lands in row 2. Row n is the furthest it goes as long as k is below entries_.
    const std::uint64_t k = std::uint64_t{pairs.first} + p;
    while (static_cast<std::int64_t>(k) >= rowEnd_) nextRow();
    // The pairs of this row that Matrix Market holds, as they come, held at
    // once: the first that it does not hold is the next loop's.
    if (row_ > 0 && refusals_.errors() == 0) {
      const auto rowLeft = static_cast<std::uint64_t>(rowEnd_) - k;
      // The run ends with the row, the batch or the buffer, whichever is first: 5 left in the row,
      // 3 in the batch and room for 2 takes 2, and the next turn goes on in the same row.
      const std::uint32_t last = p + static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                         {rowLeft, whole - p, room_ - held_}));
      const auto row = static_cast<std::uint32_t>(row_);
      std::uint32_t q = p;
      for (; q < last; ++q) {
        const std::int32_t c = pairs.columns[q];
        if (c <= 0 || static_cast<std::uint32_t>(c) >= row ||
            seenIn_[static_cast<std::size_t>(c)] == row)
          break;
        // Marked with the row's number, so the marks need no clearing between rows.
        seenIn_[static_cast<std::size_t>(c)] = row;
      }
      if (q > p) {
        Pending& pending = pending_[filling_];
        std::fill_n(pending.rows.begin() + static_cast<std::ptrdiff_t>(held_), q - p,
                    row);
        std::copy(pairs.columns + p, pairs.columns + q,
                  pending.columns.begin() + static_cast<std::ptrdiff_t>(held_));
        std::copy(pairs.values + p, pairs.values + q,
                  pending.values.begin() + static_cast<std::ptrdiff_t>(held_));
        held_ += q - p;
        // Emptied as soon as it is full, so there is room at each turn; with none, a good pair
        // would fall through to the checks below and be marked without being written.
        if (held_ == room_) writePending();
        p = q;
        continue;
      }
    }
    const std::int32_t c = pairs.columns[p];
    // Each pair is two numbers in the text, value then column: the column of pair 3 is number 7.
    const auto columnAt = [&] { return pairs.places->at(2 * std::uint64_t{p} + 1); };
    const auto column = [&] { return dueColumn(k, entries_, row_); };
    if (row_ == 0) {
      // Entries before the first row start: refused once, at the first.
      if (k == 0)
        refuse(Kind::kFirstRowStart, pairs.places->at(0),
               textFirstRowStart(rowStart_[1]));
    } else if (c == 0) {
      refuse(Kind::kColumnZero, columnAt(), textColumnZero(column()));
    } else if (static_cast<std::uint64_t>(c) >= row_) {
      // A negative column ends here too, since the cast makes it huge.
      refuse(Kind::kUpper, columnAt(), textUpper(column(), c, row_));
    } else if (seenIn_[static_cast<std::size_t>(c)] == row_) {
      refuse(Kind::kDuplicate, columnAt(), textRepeated(column(), c));
    } else {
      // Held in the loop above but once something is refused.
      seenIn_[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(row_);
    }
    ++p;
  }
  whole_ = std::uint64_t{pairs.first} + whole;
  if (whole < pairs.count) valueAlone_ = true;
}

// The set filled goes to the crew, and the other is filled meanwhile.
void MarketWriter::writePending() {
  // The round reads these buffers through bare pointers, so they are never resized after
  // rowStarts, and a round must be done with its set by the time the next call returns, when that
  // set is filled again.
  const Pending& pending = pending_[filling_];
  const std::uint32_t* const rows = pending.rows.data();
  const std::int32_t* const columns = pending.columns.data();
  const double* const values = pending.values.data();
  rounds_.writeLater(
      held_,
      [rows, columns, values](std::uint64_t first, std::uint64_t last, char* to) {
        for (std::uint64_t k = first; k < last; ++k)
          to = putEntry(to, rows[k], static_cast<std::uint64_t>(columns[k]), values[k]);
        return to;
      },
      out_);
  filling_ = 1 - filling_;
  held_ = 0;
}

void MarketWriter::pairsEnd(std::uint64_t at) {
  if (whole_ < static_cast<std::uint64_t>(entries_))
    refuse(Kind::kMissingPairs, at,
           textMissingPairs(
               whole_, entries_, valueAlone_,
               missingPairsReported(whole_, valueAlone_, rowStart_[1], entries_)));
  // Rounds handed over before the first refusal may already be in OUT; only what is still held is
  // dropped.
  if (refusals_.errors() > 0) return;
  writePending();
  rounds_.drain(out_);
}
