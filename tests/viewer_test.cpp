#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "png_decode.h"
#include "run_program.h"

namespace {

const fs::path kData = TRITABLE_TEST_DATA;
const fs::path kProgram = TRITABLE_EXE;

// A stand-in for less that writes down how it was started and what it saw,
// waits a moment, says something on the console and ends.
class Viewer : public testing::Test {
 protected:
  void install(const std::string& body, fs::perms perms = fs::perms::owner_all) {
    const fs::path less = bin.path() / "less";
    writeText(less, "#!/bin/sh\n" + body);
    fs::permissions(less, perms);
  }
  void installRecorder() {
    const std::string log = seen.path().string();
    install(
        "PATH=/usr/bin:/bin\n"
        "printf '%s\\n' \"$#\" \"$@\" > '" +
        log + "/args'\n" +                                                //
        "pwd -P > '" + log + "/cwd'\n" +                                  //
        "cp output.txt '" + log + "/table'\n" +                           //
        "[ ! -e output.png ] || cp output.png '" + log + "/picture'\n" +  //
        "sleep 0.3\n" +                                                   //
        "echo viewer closed\n");
  }
  RunResult run(const std::string& matrixFixture, std::vector<std::string> args = {}) {
    if (!matrixFixture.empty())
      fs::copy_file(kData / "tables" / (matrixFixture + ".dat"),
                    dir.path() / "filematr.dat");
    return runProgram(kProgram, {dir.path(), bin.path().string(), "", args});
  }

  TempDir dir, bin, seen;
};

TEST_F(Viewer, GetsTheRelativeTableNameInTheRunDirectoryAndSeesItComplete) {
  installRecorder();
  const RunResult r = run("example");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readText(seen.path() / "args"), "1\noutput.txt\n");
  EXPECT_EQ(readText(seen.path() / "cwd"), fs::canonical(dir.path()).string() + "\n");
  EXPECT_EQ(readText(seen.path() / "table"),
            platformExponents(readText(kData / "tables" / "example.table")));
}

TEST_F(Viewer, ConsoleKeepsItsOrderAroundTheViewerWhenItIsAFile) {
  // Zero reports first, the viewer's own output once it ends, the final line last.
  installRecorder();
  const RunResult r = run("stored_zeros");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, readText(kData / "tables" / "stored_zeros.console") +
                           "viewer closed\nresults are output.txt\n");
}

TEST_F(Viewer, StartsAfterThePictureIsCompleteAndItsLineIsWritten) {
  installRecorder();
  const RunResult r = run("stored_zeros", {"--picture"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console,
            readText(kData / "tables" / "stored_zeros.console") +
                "picture is output.png\nviewer closed\nresults are output.txt\n");
  EXPECT_EQ(readBytes(seen.path() / "picture"), readBytes(dir.path() / "output.png"));
  EXPECT_EQ(decodePng(readBytes(seen.path() / "picture")).error, "");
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
    TempDir run;
    fs::remove_all(bin.path() / "less");
    if (c.installed) install("exit 0\n", c.perms);
    fs::copy_file(kData / "tables" / "example.dat", run.path() / "filematr.dat");
    const RunResult r = runProgram(kProgram, {run.path(), bin.path().string(), ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "process notepad not created\nresults are output.txt\n");
    EXPECT_EQ(readText(run.path() / "output.txt"),
              platformExponents(readText(kData / "tables" / "example.table")));
  }
}

TEST_F(Viewer, ThatCannotBeStartedIsReportedAfterThePictureLine) {
  const RunResult r = run("example", {"--picture"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, readText(kData / "tables" / "example.console") +
                           "picture is output.png\nprocess notepad not created\n"
                           "results are output.txt\n");
}

TEST_F(Viewer, IsNotStartedAfterAFatalStop) {
  installRecorder();
  const RunResult r = run("");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(seen.path() / "args"));
  EXPECT_EQ(r.console.find("viewer closed"), std::string::npos);
}

}  // namespace
