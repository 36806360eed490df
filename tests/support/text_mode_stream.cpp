#include "platform/text_mode.h"

// The C runtime's own text mode, in place of the program's: the files are
// opened in text mode, lines end in '\n' for the runtime to translate, and the
// input ends wherever the runtime ends it.
std::ios_base::openmode textFileMode() { return std::ios_base::openmode(); }

const char* textLineEnd() { return "\n"; }

std::size_t textLength(const char*, std::size_t size) { return size; }
