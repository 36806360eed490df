#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/hold_console.h"
#include "texts/texts.h"

// There is no "pause" command here: wait for a line, or for the end of input.
// Only a user at a terminal can see the prompt and answer it; anywhere else
// the hold would only keep a script waiting.
void holdConsole() {
  std::cout.flush();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  std::cout << kHoldPrompt << std::flush;
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
  if (c == EOF) std::cout << '\n' << std::flush;
}
