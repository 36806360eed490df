#include <emmintrin.h>

#include <cstring>

#include "platform/text_mode.h"

std::ios_base::openmode textFileMode() { return std::ios_base::binary; }

const char* textLineEnd() { return "\r\n"; }

// The Microsoft runtime's text mode ends a file at its first Ctrl-Z. This runs
// over the whole file on the thread that hands out the work to the others, so
// it looks at sixteen bytes a step (SSE2, which the Windows build has): the
// runtime's memchr may go a byte at a time, as Wine's does.
std::size_t textLength(const char* bytes, std::size_t size) {
  const __m128i ctrlZ = _mm_set1_epi8(0x1A);
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, ctrlZ)) != 0) break;
  }
  while (i < size && bytes[i] != 0x1A) ++i;
  return i;
}
