#pragma once

#include <cstddef>
#include <ios>

// The run's two files are read and written as bytes, and the program itself
// does what the C runtime's text mode would do to them: on Windows that mode
// costs more than the rest of the load and the table together. One
// definition per platform; a test links the runtime's own text mode in their
// place and holds the program to it.

// The mode that "filematr.dat" and "output.txt" are opened in, beside in or out.
std::ios_base::openmode textFileMode();

// What ends every line of "output.txt": CR LF on Windows, LF elsewhere.
const char* textLineEnd();

// Of `size` bytes just read from "filematr.dat", how many are text. Where the
// platform's text mode ends a file early (Windows: at its first Ctrl-Z, byte
// 0x1A), fewer than `size`; the input has then ended and nothing after it is
// read. Carriage returns are kept: to the reader they are whitespace like the
// line feeds that text mode would leave of them.
std::size_t textLength(const char* bytes, std::size_t size);
