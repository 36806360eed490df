#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "run_program.h"

namespace {

const fs::path kData = TRITABLE_TEST_DATA;
const fs::path kProgram = TRITABLE_EXE;

// Runs that reach the viewer need one that shows nothing and ends at once; on
// Windows the viewer is Notepad, which needs a display and a user, so these
// run here only.
class CompleteRun : public testing::Test {
 protected:
  CompleteRun() {
    writeText(bin.path() / "less", "#!/bin/sh\nexit 0\n");
    fs::permissions(bin.path() / "less", fs::perms::owner_all);
  }
  RunResult run(const std::string& input = "") {
    return runProgram(kProgram, {dir.path(), bin.path().string(), input});
  }

  TempDir dir, bin;
};

TEST_F(CompleteRun, CleanDataGivesTheTableAndOneConsoleLine) {
  fs::copy_file(kData / "tables" / "example.dat", dir.path() / "filematr.dat");
  const RunResult r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "results are output.txt\n");
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(kData / "tables" / "example.table")));
}

TEST_F(CompleteRun, ZeroReportsComeBeforeTheFinalLineAndDoNotStopTheRun) {
  fs::copy_file(kData / "tables" / "stored_zeros.dat", dir.path() / "filematr.dat");
  const RunResult r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, readText(kData / "tables" / "stored_zeros.console") +
                           "results are output.txt\n");
}

TEST_F(CompleteRun, FatalStopHoldsTheConsoleUntilALineOrTheEndOfInput) {
  // This platform has no "pause"; its stand-in prompts and waits for Enter.
  for (const std::string input : {"", "\n", "more than one\nline\n"}) {
    const RunResult r = run(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "filematr.dat: open file error\nPress Enter to continue . . . " +
                             std::string(input.empty() ? "\n" : ""));
  }
}

}  // namespace
