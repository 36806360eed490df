#include <cstring>

#include "text_mode.h"

std::ios_base::openmode textFileMode() { return std::ios_base::binary; }

const char* textLineEnd() { return "\r\n"; }

// The Microsoft runtime's text mode ends a file at its first Ctrl-Z.
std::size_t textLength(const char* bytes, std::size_t size) {
  const void* end = std::memchr(bytes, 0x1A, size);
  return end == nullptr ? size
                        : static_cast<std::size_t>(static_cast<const char*>(end) - bytes);
}
