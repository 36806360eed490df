#pragma once

#include <string>
#include <vector>

// What the command line asks for. An argument that begins with '-' must be
// one of these words; "--" ends them. --input and -i take the argument after
// them as their FILE, whatever it begins with, as getopt does. Any other
// argument is a file for --check, and ignored by a run without it (Windows
// passes the path of a file dropped on the program).
struct Options {
  bool help = false;     // --help, -h or /?: print the usage, touch no file
  bool version = false;  // --version: print the version, touch no file
  bool picture = false;  // --picture: the whole run, and "output.png" besides
  bool check = false;    // --check: say what is wrong with the files, write nothing
  bool convert = false;  // --convert IN OUT: one file to the other's format
  bool lower = false;    // --lower: of a general matrix, the lower triangle alone
  // --input FILE, -i FILE: the matrix file a run reads in place of
  // "filematr.dat"; each one given, in their order (a run takes one).
  std::vector<std::string> inputs;
  bool inputWithoutFile = false;   // --input or -i was the last argument
  std::vector<std::string> files;  // the other arguments, in their order
  std::string unknown;             // the first argument taken for an option that is none
};

// `args` are the arguments after the program's name.
Options readOptions(const std::vector<std::string>& args);
