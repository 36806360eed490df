/*
 * Records what a file walk delivers and judges its order on the way. Callbacks log their letter
 * through part first, and some then check their numbering against what is already stored. A
 * misplaced part only clears inOrder; the recording goes on.
 */
#include "support/recording_sink.h"

void RecordingSink::part(char letter) {
  static const std::string kOrder = "odrpe";
  // Each comes after those before it in the file; only d and p repeat.
  if (!parts.empty() && (kOrder.find(letter) < kOrder.find(parts.back()) ||
                         (letter == parts.back() && letter != 'd' && letter != 'p')))
    inOrder = false;
  parts += letter;
}

void RecordingSink::order(std::uint32_t order) {
  part('o');
  n = order;
}

void RecordingSink::diagonal(std::uint32_t i, const ValueRead& value) {
  part('d');
  // Rows count from 1, so the next i is one more than the values held.
  if (i != diagonalValues.size() + 1 || i > n) inOrder = false;
  diagonalValues.push_back({value.value, value.at, value.underflowed});
}

void RecordingSink::rowStarts(const std::int32_t* starts) {
  part('r');
  if (diagonalValues.size() != n) inOrder = false;
  rowStart.assign(starts, starts + std::size_t{n} + 2);
}

void RecordingSink::pairs(const PairSpan& span) {
  part('p');
  // Two numbers are stored per pair, so a span with first 3 needs 6 before it.
  if (span.count == 0 || pairNumbers.size() != 2 * std::uint64_t{span.first})
    inOrder = false;
  for (std::uint32_t p = 0; p < span.count; ++p) {
    const std::uint64_t number = 2 * std::uint64_t{p};
    pairNumbers.push_back({span.values[p], span.places->at(number), false});
    if (p + 1 < span.count || span.lastHasColumn)
      pairNumbers.push_back(
          {static_cast<double>(span.columns[p]), span.places->at(number + 1), false});
  }
  // With first 3 and count 2 this marks number 8, the last pair's value.
  if (span.lastUnderflowed)
    pairNumbers[2 * std::size_t{span.first + span.count - 1}].underflowed = true;
}

void RecordingSink::pairsEnd(std::uint64_t at) {
  part('e');
  end = at;
}
