#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The change a help names, made to a matrix file as a person would make it:
// the file is read by the stream library (`in >> value`, the classic
// locale) with the sections the mistake gives it, changed, and written
// again. The tests and the fuzz target hold the check's helps to it: a help
// is right when its change gives a file that checks clean.

// A matrix file's numbers by section, as read or to be written.
struct WrittenFile {
  std::uint32_t n = 0;
  std::optional<std::uint32_t> afterOrder;  // a number after the order
  bool diagonalSection = true;
  std::vector<double> diagonal;
  bool entryCount = true;
  std::vector<std::int32_t> rowStarts;  // rows 1..n+1, or 1..n without the count
  std::vector<double> values;
  std::vector<std::int32_t> columns;

  std::string text() const;
};

// The help kinds, as the check names them.
extern const char* const kHelpKinds[8];

// `text` read as the file that help `kind` says it is: none when it does
// not read so in whole (a number that fails, a pair cut in half, text
// after the pairs), or the rows do not hold what the change needs.
std::optional<WrittenFile> readAs(const std::string& text, const std::string& kind);
// The file changed as help `kind` says; the diagonal values put in, where
// they are due, are `diagonal` (1.0 each when not given).
std::optional<WrittenFile> changed(WrittenFile file, const std::string& kind,
                                   const std::vector<double>& diagonal = {});
// Both in turn: the text of the file changed as the help says.
std::optional<std::string> changedText(const std::string& text, const std::string& kind,
                                       const std::vector<double>& diagonal = {});

// The kinds of the whole-file help lines in a check's console output, in
// their order.
std::vector<std::string> helpKinds(const std::string& console);
