#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "files.h"
#include "run_program.h"
#include "session_posix.h"

namespace {

using namespace std::chrono_literals;

const fs::path kData = TRITABLE_TEST_DATA;
const fs::path kProgram = TRITABLE_EXE;

const char kOpenError[] = "filematr.dat: open file error\n";
const char kPrompt[] = "Press Enter to continue . . . ";

// Runs as users start them, from a terminal, a script or a pipe, with a
// viewer that shows nothing and ends at once.
class CompleteRun : public testing::Test {
 protected:
  CompleteRun() {
    writeText(bin.path() / "less", "#!/bin/sh\nexit 0\n");
    fs::permissions(bin.path() / "less", fs::perms::owner_all);
  }
  RunOptions options(const std::string& input = "") const {
    RunOptions o;
    o.dir = dir.path();
    o.path = bin.path().string();
    o.input = input;
    return o;
  }

  TempDir dir, bin;
};

TEST_F(CompleteRun, CleanDataOnATerminalGivesTheTableAndOneConsoleLine) {
  fs::copy_file(kData / "tables" / "example.dat", dir.path() / "filematr.dat");
  Session session(kProgram, options(), Stream::File, Stream::Terminal);
  const RunResult r = session.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "results are output.txt\n");
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(kData / "tables" / "example.table")));
}

TEST_F(CompleteRun, FatalStopOnATerminalWaitsForEnter) {
  Session session(kProgram, options(), Stream::Terminal, Stream::Terminal);
  ASSERT_TRUE(session.waitFor(kPrompt));
  EXPECT_FALSE(session.endsWithin(500ms)) << "the hold did not wait";
  session.type("\n");
  const RunResult r = session.finish();
  EXPECT_EQ(r.status, 1);
  // The terminal echoes the Enter key.
  EXPECT_EQ(r.console, std::string(kOpenError) + kPrompt + "\n");
}

TEST_F(CompleteRun, FatalStopHoldsNothingWhenEitherSideIsNoTerminal) {
  // Nobody could see the prompt or answer it: no prompt, no wait.
  struct Case {
    const char* what;
    Stream input, output;
  };
  for (const Case& c :
       {Case{"files", Stream::File, Stream::File},
        Case{"pipes", Stream::Pipe, Stream::Pipe},
        Case{"input from a terminal into a file", Stream::Terminal, Stream::File},
        Case{"input from a terminal into a pipe", Stream::Terminal, Stream::Pipe},
        Case{"input from a file onto a terminal", Stream::File, Stream::Terminal},
        Case{"input from a pipe onto a terminal", Stream::Pipe, Stream::Terminal}}) {
    SCOPED_TRACE(c.what);
    Session session(kProgram, options("\n"), c.input, c.output);
    EXPECT_TRUE(session.endsWithin(10s)) << "the hold waited";
    const RunResult r = session.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kOpenError);
  }
}

}  // namespace
