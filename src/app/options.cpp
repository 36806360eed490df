/*
 * Sorts the arguments into Options in one pass and refuses nothing itself: options that repeat or
 * conflict are all recorded, and runTritable decides what to reject.
 */
#include "app/options.h"

Options readOptions(const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  bool inputDue = false;  // the argument is FILE of --input
  for (const std::string& arg : args) {
    // Tested first, so that after --input even "--" or "--help" is a file name.
    if (inputDue) {
      options.inputs.push_back(arg);
      inputDue = false;
    } else if (optionsEnded) {
      options.files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h" || arg == "/?") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--picture") {
      options.picture = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--convert") {
      options.convert = true;
    } else if (arg == "--lower") {
      options.lower = true;
    } else if (arg == "--input" || arg == "-i") {
      inputDue = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" counts as unknown too, while an empty argument goes to the files.
      if (options.unknown.empty()) options.unknown = arg;
    } else {
      options.files.push_back(arg);
    }
  }
  options.inputWithoutFile = inputDue;
  return options;
}
