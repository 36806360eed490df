#pragma once

#include <string>

// What the tests' fatal stop throws in place of ending the process.
struct FatalStop {
  std::string message;
};
