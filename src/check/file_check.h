#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "check/findings.h"
#include "matrix/matrix_sink.h"
#include "report/picture.h"
#include "work/work_plan.h"

class Progress;

// The bytes after the last pair in which the check looks for text.
constexpr std::uint64_t kTrailingReach = std::uint64_t{1} << 20;

// What the check of one matrix file found and read.
struct FileReport {
  Findings findings;
  // Whether the file can be read again for the places of the findings: only
  // a regular file can (a pipe or a device gives its text once).
  bool rereadable = false;
  // Whether the walk read every diagonal value, and took its row starts'
  // memory: a reading for a mistake may take as much.
  bool diagonalRead = false;
  // The summary's numbers, of what was read.
  std::uint32_t n = 0;
  std::int64_t entries = 0;  // the entry count the row starts give
  std::uint64_t zeros = 0;   // stored values read that are exactly zero
  std::uint64_t bandwidth = 0;
  std::uint64_t profile = 0;
  std::uint64_t negatives = 0;  // diagonal values below zero
  std::uint64_t tinies = 0;     // values read of at most the tiny size, not zero
  // With a picture asked for: what was drawn of the file (all of it when the
  // file has no error).
  std::unique_ptr<PictureGrid> picture;
};

// What the check looks for beyond what it always does, and which findings it
// shows.
struct CheckOptions {
  bool picture = false;  // draw the file
  double tiny = 0.0;     // find the values of at most this size but 0; 0: none
  FindingChoice shown;
};

// Checks the file named `name` (UTF-8), read exactly as a run reads
// "filematr.dat": by the loader's own walk of the file (matrix_walk.h), by
// `plan`. How far the reading has come is shown on `progress`, if any.
// Memory runs out only as std::bad_alloc.
FileReport checkFile(const std::string& name, const WorkPlan& plan, bool picture,
                     Progress* progress = nullptr);
// The same by `options`; with `printer`, the findings to be shown go to it as
// they are found (Findings), the last of them once the report is flushed.
FileReport checkFile(const std::string& name, const WorkPlan& plan,
                     const CheckOptions& options, FindingPrinter* printer,
                     Progress* progress = nullptr);
// The same, and `beside`, when not null, is handed what the walk reads as it
// reads it, after the check has judged it, for as long as the check finds
// nothing that a run refuses.
FileReport checkFile(const std::filesystem::path& file, const WorkPlan& plan,
                     bool picture, MatrixSink* beside, Progress* progress = nullptr);
