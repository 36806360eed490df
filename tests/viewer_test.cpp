#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/paths.h"
#include "support/png_decode.h"
#include "support/program_test.h"
#include "support/texts.h"

namespace {

// A stand-in for less that writes down how it was started and what it saw,
// waits a moment, says something on the console and ends.
class Viewer : public ProgramTest {
 protected:
  void installRecorder() const {
    const std::string log = seen.path().string();
    viewer(
        "PATH=/usr/bin:/bin\n"
        "printf '%s\\n' \"$#\" \"$@\" > '" +
        log + "/args'\n" +                                                //
        "pwd -P > '" + log + "/cwd'\n" +                                  //
        "cp output.txt '" + log + "/table'\n" +                           //
        "[ ! -e output.png ] || cp output.png '" + log + "/picture'\n" +  //
        "sleep 0.3\n" +                                                   //
        "echo viewer closed\n");
  }
  // A run of the fixture's matrix with its console on `output`.
  RunResult runFixture(const std::string& fixture, Stream output,
                       const std::vector<std::string>& args = {}) const {
    matrixFrom(dataDir() / "tables" / (fixture + ".dat"));
    RunOptions o = options(args);
    o.standardOutput = output;
    return runWith(o);
  }

  TempDir seen;
};

TEST_F(Viewer, GetsTheRelativeTableNameInTheRunDirectoryAndSeesItComplete) {
  installRecorder();
  const RunResult r = runFixture("example", Stream::Terminal);
  EXPECT_EQ(r.status, 0);
  // Long rows cut at the screen's edge keep the columns aligned.
  EXPECT_EQ(readText(seen.path() / "args"), "2\n-S\noutput.txt\n");
  EXPECT_EQ(readText(seen.path() / "cwd"), fs::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(readText(seen.path() / "table"),
            platformExponents(readText(dataDir() / "tables" / "example.table")));
}

TEST_F(Viewer, ConsoleKeepsItsOrderAroundTheViewer) {
  // Zero reports first, the viewer's own output once it ends, the final line last.
  installRecorder();
  const RunResult r = runFixture("stored_zeros", Stream::Terminal);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, readText(dataDir() / "tables" / "stored_zeros.console") +
                           "viewer closed\n" + kResults);
}

TEST_F(Viewer, IsNotStartedWhenTheConsoleIsAFileOrAPipe) {
  // It would show nobody anything; the console says the table was not shown.
  installRecorder();
  for (const Stream output : {Stream::File, Stream::Pipe}) {
    const RunResult r = runFixture("stored_zeros", output);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, readText(dataDir() / "tables" / "stored_zeros.console") +
                             kViewerNotStarted + kResults);
    EXPECT_FALSE(viewerRan());
  }
}

TEST_F(Viewer, StartsAfterThePictureIsCompleteAndItsLineIsWritten) {
  installRecorder();
  const RunResult r = runFixture("stored_zeros", Stream::Terminal, {"--picture"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, readText(dataDir() / "tables" / "stored_zeros.console") +
                           kPictureWritten + "viewer closed\n" + kResults);
  EXPECT_EQ(readBytes(seen.path() / "picture"), readBytes(dir.path() / "output.png"));
  EXPECT_EQ(decodePng(readBytes(seen.path() / "picture")).error, "");
}

TEST_F(Viewer, ThatIsNotStartedIsReportedAfterThePictureLine) {
  // Not started because the console is a file, or because there is none.
  installRecorder();
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "console a file" : "no viewer on PATH");
    if (!installed) fs::remove(viewerFile());
    const RunResult r = runFixture(
        "stored_zeros", installed ? Stream::File : Stream::Terminal, {"--picture"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, readText(dataDir() / "tables" / "stored_zeros.console") +
                             kPictureWritten + kViewerNotStarted + kResults);
    EXPECT_FALSE(viewerRan());
  }
}

TEST_F(Viewer, ThatCannotBeStartedIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    bool installed;
    fs::perms perms;
  };
  for (const Case& c : {Case{"none on PATH", false, fs::perms::none},
                        Case{"not executable", true, fs::perms::owner_read}}) {
    SCOPED_TRACE(c.what);
    fs::remove(viewerFile());
    if (c.installed) {
      viewer("exit 0\n");
      fs::permissions(viewerFile(), c.perms);
    }
    const RunResult r = runFixture("example", Stream::Terminal);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, std::string(kViewerNotStarted) + kResults);
    EXPECT_EQ(readText(dir.path() / "output.txt"),
              platformExponents(readText(dataDir() / "tables" / "example.table")));
  }
}

TEST_F(Viewer, IsNotStartedAfterAFatalStop) {
  installRecorder();
  const RunResult r = runOnTerminal();
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(viewerRan());
  EXPECT_EQ(r.console.find("viewer closed"), std::string::npos);
}

}  // namespace
