/*
 * Puts a matrix file in the fixture's run directory and starts the program there. The run variants
 * all end in runWith, with the settings that options() fills in from the fixture.
 */
#include "support/program_test.h"

#include "support/paths.h"
#include "support/texts.h"

void ProgramTest::matrix(const std::string& text) const {
  writeText(dir.path() / kMatrixFileName, text);
}

void ProgramTest::matrixFrom(const fs::path& file) const {
  // Overwriting lets a test replace the matrix between runs.
  fs::copy_file(file, dir.path() / kMatrixFileName, fs::copy_options::overwrite_existing);
}

RunOptions ProgramTest::options(const std::vector<std::string>& args) const {
  RunOptions o;
  o.dir = dir.path();
  o.path = path_;
  o.args = args;
  return o;
}

RunResult ProgramTest::run(const std::vector<std::string>& args) const {
  return runWith(options(args));
}

RunResult ProgramTest::runWith(const RunOptions& options) const {
  return runProgram(programPath(), options);
}

RunResult ProgramTest::runOnTerminal(const std::vector<std::string>& args) const {
  RunOptions o = options(args);
  o.standardOutput = Stream::Terminal;
  return runWith(o);
}
