#include "app/options.h"

Options readOptions(const std::vector<std::string>& args) {
  Options options;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h" || arg == "/?") options.help = true;
    if (arg == "--version") options.version = true;
    if (arg == "--picture") options.picture = true;
  }
  return options;
}
