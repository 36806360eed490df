/*
 * Reads a matrix file as one that makes a named mistake, puts the mistake right and writes the
 * file out again. changedText() runs the path: readAs() parses the sections the kind says are
 * there, changed() alters the numbers, and WrittenFile::text() prints them. A failed step gives
 * nullopt, which ends the path. readAs() and changed() must be given the same kind, since it
 * decides both how the sections are read and what is done to them. helpKinds() finds the kinds to
 * try in a check's console output.
 */
#include "support/mistake_change.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <istream>
#include <iterator>
#include <locale>
#include <regex>
#include <sstream>

namespace {

std::string number(double value) {
  char text[32];
  // to_chars writes the shortest text that reads back as the same double and ignores the locale;
  // 32 bytes hold any double so written.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The entries of row i (1..n) are pairs rowStart(i - 1) .. rowStart(i) - 1:
// rowStart(i) is where row i + 1 starts, or the entry count.
std::int64_t rowStart(const WrittenFile& file, std::size_t i) {
  if (i < file.rowStarts.size()) return file.rowStarts[i];
  return static_cast<std::int64_t>(file.values.size());
}

// Whether every pair lies in a row, the rows in order.
bool rowsHold(const WrittenFile& file) {
  // keeping() and transposed() index the pairs by these row starts without a check of their own,
  // so this must hold first. An order of 0 counts as not holding.
  if (file.n == 0 || file.rowStarts.empty() || file.rowStarts[0] != 0) return false;
  for (std::size_t i = 1; i <= file.n; ++i)
    if (rowStart(file, i) < rowStart(file, i - 1) ||
        rowStart(file, i) > static_cast<std::int64_t>(file.values.size()))
      return false;
  return true;
}

// The file with the entries for which `keep(row, column)` holds, in rows.
template <typename Keep>
WrittenFile keeping(const WrittenFile& file, Keep keep) {
  WrittenFile out = file;
  out.values.clear();
  out.columns.clear();
  // The starts are counted afresh: 0, then the number of kept pairs after each row, n + 1 in all.
  out.rowStarts.assign(1, 0);
  for (std::size_t i = 1; i <= file.n; ++i) {
    for (std::int64_t k = rowStart(file, i - 1); k < rowStart(file, i); ++k) {
      const auto p = static_cast<std::size_t>(k);
      if (!keep(static_cast<std::int64_t>(i), std::int64_t{file.columns[p]})) continue;
      out.values.push_back(file.values[p]);
      out.columns.push_back(file.columns[p]);
    }
    out.rowStarts.push_back(static_cast<std::int32_t>(out.values.size()));
  }
  return out;
}

// Every A(i,j) as A(j,i), in rows: row j takes its columns i as the rows
// are gone through.
std::optional<WrittenFile> transposed(const WrittenFile& file) {
  std::vector<std::vector<std::pair<std::int32_t, double>>> rows(std::size_t{file.n} + 1);
  for (std::size_t i = 1; i <= file.n; ++i) {
    for (std::int64_t k = rowStart(file, i - 1); k < rowStart(file, i); ++k) {
      const auto p = static_cast<std::size_t>(k);
      const std::int32_t j = file.columns[p];
      if (j < 1 || static_cast<std::uint32_t>(j) > file.n) return std::nullopt;
      // i only rises, so each new row gets its columns in rising order: A(1,3) and A(2,3) become
      // columns 1 and 2 of row 3.
      rows[static_cast<std::size_t>(j)].emplace_back(static_cast<std::int32_t>(i),
                                                     file.values[p]);
    }
  }
  WrittenFile out = file;
  out.values.clear();
  out.columns.clear();
  out.rowStarts.assign(1, 0);
  for (std::size_t j = 1; j <= file.n; ++j) {
    for (const auto& [column, value] : rows[j]) {
      out.values.push_back(value);
      out.columns.push_back(column);
    }
    out.rowStarts.push_back(static_cast<std::int32_t>(out.values.size()));
  }
  return out;
}

}  // namespace

const char* const kHelpKinds[8] = {"columns-from-zero",      "row-starts-from-one",
                                   "upper-triangle",         "both-triangles",
                                   "diagonal-among-entries", "no-diagonal-section",
                                   "no-entry-count",         "count-after-order"};

std::string WrittenFile::text() const {
  std::string text = std::to_string(n);
  if (afterOrder) text += " " + std::to_string(*afterOrder);
  text += "\n";
  if (diagonalSection) {
    for (std::size_t i = 0; i < diagonal.size(); ++i)
      text += (i == 0 ? "" : " ") + number(diagonal[i]);
    text += "\n";
  }
  // The list is written as long as it is and entryCount is not looked at, so a change that adds
  // the count must add it to rowStarts.
  for (std::size_t i = 0; i < rowStarts.size(); ++i)
    text += (i == 0 ? "" : " ") + std::to_string(rowStarts[i]);
  text += "\n";
  for (std::size_t k = 0; k < values.size(); ++k)
    text += number(values[k]) + " " + std::to_string(columns[k]) + "\n";
  return text;
}

std::optional<WrittenFile> readAs(const std::string& text, const std::string& kind) {
  // A UTF-8 byte order mark would make the first number fail, so it is dropped.
  std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  in.imbue(std::locale::classic());
  WrittenFile file;
  file.diagonalSection = kind != "no-diagonal-section";
  file.entryCount = kind != "no-entry-count";
  if (!(in >> file.n)) return std::nullopt;
  if (kind == "count-after-order") {
    std::uint32_t count = 0;
    if (!(in >> count)) return std::nullopt;
    file.afterOrder = count;
  }
  if (file.diagonalSection) file.diagonal.resize(file.n);
  for (double& value : file.diagonal)
    if (!(in >> value)) return std::nullopt;
  // n is widened before the 1 is added, so that the largest order does not wrap to 0.
  file.rowStarts.resize(std::size_t{file.n} + (file.entryCount ? 1 : 0));
  for (std::int32_t& start : file.rowStarts)
    if (!(in >> start)) return std::nullopt;
  // The pairs the file holds: as many as its entry count says (the count of
  // row starts counted from 1 is one more), or as many as the text holds.
  std::int64_t due = file.entryCount ? file.rowStarts.back() : -1;
  // Starts 1 1 2 4 for three rows mean 3 pairs, not 4.
  if (kind == "row-starts-from-one") --due;
  for (std::int64_t k = 0; due < 0 || k < due; ++k) {
    // Without a count the pairs end where the text ends; whitespace is skipped first, so that a
    // last line end is not taken for the start of another pair.
    if (due < 0 && (in >> std::ws).eof()) break;
    double value = 0.0;
    std::int32_t column = 0;
    if (!(in >> value >> column)) return std::nullopt;
    file.values.push_back(value);
    file.columns.push_back(column);
  }
  if (!(in >> std::ws).eof()) return std::nullopt;
  return file;
}

std::optional<WrittenFile> changed(WrittenFile file, const std::string& kind,
                                   const std::vector<double>& diagonal) {
  if (kind == "columns-from-zero") {
    for (std::int32_t& column : file.columns) {
      // Adding 1 to the largest int32 would overflow, which is undefined.
      if (column == INT32_MAX) return std::nullopt;
      ++column;
    }
  } else if (kind == "row-starts-from-one") {
    for (std::int32_t& start : file.rowStarts) {
      if (start == INT32_MIN) return std::nullopt;
      --start;
    }
  } else if (kind == "no-diagonal-section") {
    file.diagonalSection = true;
    // Given values are taken as they are, so there must be n of them for the file to read back
    // right.
    file.diagonal = diagonal.empty() ? std::vector<double>(file.n, 1.0) : diagonal;
  } else if (kind == "no-entry-count") {
    file.entryCount = true;
    file.rowStarts.push_back(static_cast<std::int32_t>(file.values.size()));
  } else if (kind == "count-after-order") {
    file.afterOrder.reset();
  } else if (!rowsHold(file)) {
    // The kinds above do not walk the rows and so need no order in them; the three below do. An
    // unknown kind ends in nullopt either way.
    return std::nullopt;
  } else if (kind == "upper-triangle") {
    return transposed(file);
  } else if (kind == "both-triangles") {
    // Entries on the diagonal stay; only those above it go.
    return keeping(file, [](std::int64_t i, std::int64_t j) { return j <= i; });
  } else if (kind == "diagonal-among-entries") {
    return keeping(file, [](std::int64_t i, std::int64_t j) { return j != i; });
  } else {
    return std::nullopt;
  }
  return file;
}

std::optional<std::string> changedText(const std::string& text, const std::string& kind,
                                       const std::vector<double>& diagonal) {
  std::optional<WrittenFile> file = readAs(text, kind);
  if (!file) return std::nullopt;
  file = changed(*file, kind, diagonal);
  if (!file) return std::nullopt;
  return file->text();
}

std::vector<std::string> helpKinds(const std::string& console) {
  static const std::regex help(R"(: help: .* \[([a-z-]+)\]$)");
  std::vector<std::string> kinds;
  std::istringstream lines(console);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    // A search, not a whole match, since other text may stand before ": help: ".
    if (!std::regex_search(line, m, help)) continue;
    // The helps at a token go with their findings, not with a mistake.
    const std::string kind = m[1].str();
    if (std::find(std::begin(kHelpKinds), std::end(kHelpKinds), kind) !=
        std::end(kHelpKinds))
      kinds.push_back(kind);
  }
  return kinds;
}
