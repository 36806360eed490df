#include "platform/text_mode.h"

// Text and binary mode are the same here; binary says that nothing is changed.
std::ios_base::openmode textFileMode() { return std::ios_base::binary; }

const char* textLineEnd() { return "\n"; }

std::size_t textLength(const char*, std::size_t size) { return size; }
