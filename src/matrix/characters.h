#pragma once

#include <cstdint>

// The character classes of the classic locale that the matrix file is read by.
inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether long runs of text are looked at 16 characters a step in SSE2
// registers: so in a 32-bit x86 build, whose own words hold 4.
#if UINTPTR_MAX <= 0xFFFFFFFFu && defined(__SSE2__)
#define TRITABLE_TEXT_BY_SSE2 1
#include <emmintrin.h>
#else
#define TRITABLE_TEXT_BY_SSE2 0
#endif
