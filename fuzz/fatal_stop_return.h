#pragma once

// What the fuzz build's fatal stop throws, so that the fuzzer gets control
// back; the loader releases what it holds on the way out.
struct FatalStopReturn {
  const char* message;
};
