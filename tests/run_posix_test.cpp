#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "files.h"
#include "png_decode.h"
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
  RunResult runWithPicture() {
    return runProgram(kProgram, {dir.path(), bin.path().string(), "", {"--picture"}});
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

TEST_F(CompleteRun, PictureAddsItsFileAndOneLineAndChangesNothingElse) {
  fs::copy_file(kData / "tables" / "stored_zeros.dat", dir.path() / "filematr.dat");
  const RunResult plain = run();
  const std::string table = readBytes(dir.path() / "output.txt");
  EXPECT_FALSE(fs::exists(dir.path() / "output.png"));

  const RunResult r = runWithPicture();
  EXPECT_EQ(r.status, plain.status);
  // Its line follows the zero reports, which come while the table is written,
  // and comes before anything of the viewer's.
  const std::string reports = readText(kData / "tables" / "stored_zeros.console");
  ASSERT_EQ(plain.console.rfind(reports, 0), 0u) << plain.console;
  EXPECT_EQ(r.console,
            reports + "picture is output.png\n" + plain.console.substr(reports.size()));
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(readBytes(dir.path() / "output.txt"), table);
  const DecodedPng png = decodePng(readBytes(dir.path() / "output.png"));
  EXPECT_EQ(png.error, "");
  EXPECT_EQ(png.width, 1024u);
}

TEST_F(CompleteRun, WithoutThePictureOptionOutputPngIsLeftAlone) {
  fs::copy_file(kData / "tables" / "example.dat", dir.path() / "filematr.dat");
  const fs::path picture = dir.path() / "output.png";
  for (const char* arg : {"", "--pictures", "-picture", "picture"}) {
    SCOPED_TRACE(std::string("argument: ") + arg);
    fs::remove(picture);
    std::vector<std::string> args;
    if (*arg) args.push_back(arg);
    RunResult r = runProgram(kProgram, {dir.path(), bin.path().string(), "", args});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.find("picture"), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists(picture));

    writeText(picture, "an earlier picture");
    const auto stamp = fs::last_write_time(picture) - std::chrono::hours(1);
    fs::last_write_time(picture, stamp);
    r = runProgram(kProgram, {dir.path(), bin.path().string(), "", args});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readBytes(picture), "an earlier picture");
    EXPECT_EQ(fs::last_write_time(picture), stamp);
  }
}

}  // namespace
