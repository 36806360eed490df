#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/png_decode.h"
#include "support/program_test.h"
#include "support/session_posix.h"
#include "support/strings.h"
#include "support/terminal_screen.h"
#include "support/texts.h"

namespace {

using namespace std::chrono_literals;

// Runs as users start them, from a terminal, a script or a pipe, with a
// viewer that shows nothing and ends at once.
class CompleteRun : public ProgramTest {};

TEST_F(CompleteRun, CleanDataOnATerminalGivesTheTableAndOneConsoleLine) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  const RunResult r = runOnTerminal();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kResults);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "example.table")));
}

TEST_F(CompleteRun, FatalStopOnATerminalWaitsForEnter) {
  RunOptions o = options();
  o.standardInput = o.standardOutput = Stream::Terminal;
  Session session(programPath(), o);
  ASSERT_TRUE(session.waitFor(kHoldPrompt));
  EXPECT_FALSE(session.endsWithin(500ms)) << "the hold did not wait";
  session.type("\n");
  const RunResult r = session.finish();
  EXPECT_EQ(r.status, 1);
  // The terminal echoes the Enter key.
  EXPECT_EQ(r.console, std::string(kMatrixOpenError) + kHoldPrompt + "\n");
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
    RunOptions o = options();
    o.input = "\n";
    o.standardInput = c.input;
    o.standardOutput = c.output;
    Session session(programPath(), o);
    EXPECT_TRUE(session.endsWithin(10s)) << "the hold waited";
    const RunResult r = session.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kMatrixOpenError);
  }
}

TEST_F(CompleteRun, PictureAddsItsFileAndOneLineAndChangesNothingElse) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  const RunResult plain = runOnTerminal();
  const std::string table = readBytes(dir.path() / "output.txt");
  EXPECT_FALSE(fs::exists(dir.path() / "output.png"));

  const RunResult r = runOnTerminal({"--picture"});
  EXPECT_EQ(r.status, plain.status);
  // Its line follows the zero reports, which come while the table is written,
  // and comes before anything of the viewer's.
  const std::string reports = readText(dataDir() / "tables" / "stored_zeros.console");
  ASSERT_TRUE(startsWith(plain.console, reports)) << plain.console;
  EXPECT_EQ(r.console, reports + kPictureWritten + plain.console.substr(reports.size()));
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(readBytes(dir.path() / "output.txt"), table);
  const DecodedPng png = decodePng(readBytes(dir.path() / "output.png"));
  EXPECT_EQ(png.error, "");
  EXPECT_EQ(png.width, 1024u);
}

TEST_F(CompleteRun, WithoutThePictureOptionOutputPngIsLeftAlone) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  const fs::path picture = dir.path() / "output.png";
  for (const char* arg : {"", "picture", "output.png"}) {
    SCOPED_TRACE(std::string("argument: ") + arg);
    fs::remove(picture);
    std::vector<std::string> args;
    if (*arg) args.push_back(arg);
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.find("picture"), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists(picture));

    const auto stamp = writeEarlier(picture, "an earlier picture");
    r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readBytes(picture), "an earlier picture");
    EXPECT_EQ(fs::last_write_time(picture), stamp);
  }
}

TEST_F(CompleteRun, CheckStartsNoViewerAndHoldsNoConsole) {
  matrixFrom(dataDir() / "check" / "columns_from_zero.dat");
  for (const char* name : {"filematr.dat", "missing.dat"}) {
    SCOPED_TRACE(name);
    RunOptions o = options({"--check", name});
    o.input = "\n";
    o.standardInput = o.standardOutput = Stream::Terminal;
    Session session(programPath(), o);
    EXPECT_TRUE(session.endsWithin(10s)) << "the check waited";
    const RunResult r = session.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console.find(kHoldPrompt), std::string::npos) << r.console;
    EXPECT_FALSE(viewerRan());
  }
}

TEST_F(CompleteRun, CheckedPictureIsTheRunsPicture) {
  matrixFrom(dataDir() / "check" / "row_starts_from_one.dat");
  const RunResult run = runOnTerminal({"--picture"});
  ASSERT_EQ(run.status, 0) << run.console;
  const std::string picture = readBytes(dir.path() / "output.png");
  fs::remove(dir.path() / "output.png");
  const RunResult r = runOnTerminal({"--check", "--picture"});
  EXPECT_EQ(r.status, 1);  // the file has warnings
  // The check's findings come first.
  EXPECT_TRUE(r.console != kPictureWritten && endsWith(r.console, kPictureWritten))
      << r.console;
  EXPECT_TRUE(readBytes(dir.path() / "output.png") == picture);
}

// The program but for its progress plan: the line shows for work of any
// size, updated at every block it reads or writes.
const char kQuickProgress[] = TRITABLE_QUICK_PROGRESS;

// Runs with somebody watching standard error, or not.
class WatchedRun : public ProgramTest {
 protected:
  RunResult quick(const std::vector<std::string>& args, Stream error,
                  Stream output = Stream::Terminal) const {
    RunOptions o = options(args);
    o.standardOutput = output;
    o.standardError = error;
    return runProgram(kQuickProgress, o);
  }
};

// On a terminal the line shows how far each stage has come, and goes before
// anything else is printed and at the end: the terminal then shows what it
// shows when standard error is a file.
TEST_F(WatchedRun, TheLineShowsAndTheConsoleEndsAsWithoutIt) {
  const std::string zeros = readText(dataDir() / "tables" / "stored_zeros.dat");
  writeText(dir.path() / "a\x1b[31mred.dat", zeros);
  struct Case {
    const char* what;
    std::string matrix;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // what the line says, each at least once
  };
  const std::string fromZero = readText(dataDir() / "check" / "columns_from_zero.dat");
  const std::string reading = "\rtritable: reading filematr.dat ";
  const std::string writing = "\rtritable: writing output.txt ";
  for (const Case& c :
       {Case{"a run with zero reports", zeros, {}, {reading, writing}},
        Case{"a run with the picture", zeros, {"--picture"}, {reading, writing}},
        Case{"a refused file", "3\n4 5 x\n0 0 0 0\n", {}, {reading}},
        Case{"a check", zeros, {"--check"}, {"\rtritable: checking filematr.dat "}},
        // The reading for the mistake, after the findings of the first.
        Case{"a check with a help",
             fromZero,
             {"--check"},
             {"[column-zero]\n\rtritable: checking filematr.dat 0 % (0 of 45 bytes)"}},
        Case{"a check of a name with an escape",
             zeros,
             {"--check", "a\x1b[31mred.dat"},
             {"\rtritable: checking a\\x1B[31mred.dat 0 % (0 of 63 bytes)"}}}) {
    SCOPED_TRACE(c.what);
    matrix(c.matrix);
    const RunResult plain = quick(c.args, Stream::File);
    const std::string table = readBytes(dir.path() / "output.txt");
    const RunResult shown = quick(c.args, Stream::Terminal);
    for (const std::string& line : c.lines)
      EXPECT_NE(shown.console.find(line), std::string::npos) << line << "\n"
                                                             << shown.console;
    EXPECT_EQ(screenOf(shown.console), plain.console) << shown.console;
    EXPECT_EQ(shown.console.find('\x1b'), std::string::npos) << shown.console;
    EXPECT_EQ(shown.status, plain.status);
    EXPECT_TRUE(readBytes(dir.path() / "output.txt") == table);
    EXPECT_EQ(plain.errors, "");
  }
}

// A file or a pipe is nobody watching: nothing is written to standard error,
// and standard output is what the program always writes.
TEST_F(WatchedRun, NothingGoesToAFileOrAPipe) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--check"}}) {
    for (const Stream error : {Stream::File, Stream::Pipe}) {
      for (const Stream output : {Stream::Terminal, Stream::File}) {
        SCOPED_TRACE(std::string(args.empty() ? "run" : "check") + ", errors to a " +
                     (error == Stream::File ? "file" : "pipe") + ", output to a " +
                     (output == Stream::File ? "file" : "terminal"));
        RunOptions o = options(args);
        o.standardOutput = output;
        const RunResult usual = runWith(o);
        const RunResult r = quick(args, error, output);
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.console, usual.console);
        EXPECT_EQ(r.status, usual.status);
      }
    }
  }
}

}  // namespace
