#include "app/options.h"

Options readOptions(const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (auto arg = args.begin(); arg != args.end(); ++arg) {
    if (optionsEnded) {
      options.files.push_back(*arg);
    } else if (*arg == "--") {
      optionsEnded = true;
    } else if (*arg == "--help" || *arg == "-h" || *arg == "/?") {
      options.help = true;
    } else if (*arg == "--version") {
      options.version = true;
    } else if (*arg == "--picture") {
      options.picture = true;
    } else if (*arg == "--check") {
      options.check = true;
    } else if (*arg == "--convert") {
      options.convert = true;
    } else if (*arg == "--lower") {
      options.lower = true;
    } else if (*arg == "--input" || *arg == "-i") {
      if (arg + 1 == args.end())
        options.inputWithoutFile = true;
      else
        options.inputs.push_back(*++arg);
    } else if (!arg->empty() && (*arg)[0] == '-') {
      if (options.unknown.empty()) options.unknown = *arg;
    } else {
      options.files.push_back(*arg);
    }
  }
  return options;
}
