#include "app/options.h"

namespace {

// The options of the check that take the argument after them as their value.
std::optional<std::string>* valueOf(const std::string& arg, Options& options) {
  if (arg == "--tiny") return &options.tiny;
  if (arg == "--format") return &options.format;
  return nullptr;
}

}  // namespace

Options readOptions(const std::vector<std::string>& args) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    const bool takesValue = arg == "--ignore" || valueOf(arg, options) != nullptr;
    if (!optionsEnded && (takesValue || arg == "--all") && options.checkOnly.empty())
      options.checkOnly = arg;
    if (optionsEnded) {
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
      // FILE is the next argument, whatever it begins with.
      if (k + 1 == args.size())
        options.inputWithoutFile = true;
      else
        options.inputs.push_back(args[++k]);
    } else if (arg == "--all") {
      options.all = true;
    } else if (takesValue) {
      if (k + 1 == args.size()) {
        if (options.valueMissing.empty()) options.valueMissing = arg;
      } else if (arg == "--ignore") {
        options.ignore.push_back(args[++k]);
      } else {
        *valueOf(arg, options) = args[++k];
      }
    } else if (!arg.empty() && arg[0] == '-') {
      if (options.unknown.empty()) options.unknown = arg;
    } else {
      options.files.push_back(arg);
    }
  }
  return options;
}
