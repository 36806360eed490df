#pragma once

#include <string>
#include <vector>

// What the command line asks for. Only these words mean anything; every other
// argument is ignored, so every way the program has been called still runs.
struct Options {
  bool help = false;     // --help, -h or /?: print the usage, touch no file
  bool version = false;  // --version: print the version, touch no file
  bool picture = false;  // --picture: the whole run, and "output.png" besides
};

// `args` are the arguments after the program's name.
Options readOptions(const std::vector<std::string>& args);
