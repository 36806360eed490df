#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"

// The built program run as users run it, in a run directory of its own. On
// POSIX a stand-in viewer waits on PATH in a directory of its own, bin: the
// viewer leaves a mark there when it starts and then runs the test's script
// (at first none). Under Windows the viewer is Notepad and PATH is inherited.
// A test of a new case is three lines:
//
//   matrix(MatrixText(2).diagonal("1").pair(2, "0", 1).text());
//   const RunResult r = runOnTerminal({"--picture"});
//   EXPECT_TRUE(viewerRan());
class ProgramTest : public testing::Test {
 protected:
  ProgramTest();

  // "filematr.dat" in the run directory: this text, or a copy of that file.
  void matrix(const std::string& text) const;
  void matrixFrom(const fs::path& file) const;

  // The options of a run of this fixture: its directory, its PATH, `args`.
  RunOptions options(const std::vector<std::string>& args = {}) const;
  // A run with files for its streams, or one as the options say.
  RunResult run(const std::vector<std::string>& args = {}) const;
  RunResult runWith(const RunOptions& options) const;
  // A run with its console on a terminal, where the viewer starts (POSIX).
  RunResult runOnTerminal(const std::vector<std::string>& args = {}) const;

  // POSIX only. The stand-in viewer runs `script` after leaving its mark;
  // viewerFile() is the script, for a test that takes it away.
  void viewer(const std::string& script) const;
  fs::path viewerFile() const;
  bool viewerRan() const;

  TempDir dir, bin;

 private:
  std::optional<std::string> path_;  // PATH for the runs, when not inherited
};
