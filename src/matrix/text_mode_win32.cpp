#include <cstdint>
#include <cstring>

#include "text_mode.h"

std::ios_base::openmode textFileMode() { return std::ios_base::binary; }

const char* textLineEnd() { return "\r\n"; }

// The Microsoft runtime's text mode ends a file at its first Ctrl-Z. This runs
// over the whole file on the thread that hands out the work, so it looks a
// word at a time: the runtime's memchr may go a byte at a time (Wine's does,
// and took most of that thread's time in a load).
std::size_t textLength(const char* bytes, std::size_t size) {
  using Word = std::uintptr_t;
  constexpr Word kEach = ~Word{0} / 0xFF;  // one in every byte
  std::size_t i = 0;
  for (; size - i >= sizeof(Word); i += sizeof(Word)) {
    Word w;
    std::memcpy(&w, bytes + i, sizeof w);
    const Word x = w ^ (0x1A * kEach);  // a zero byte where a Ctrl-Z is
    if (((x - kEach) & ~x & (0x80 * kEach)) != 0) break;
  }
  while (i < size && bytes[i] != 0x1A) ++i;
  return i;
}
