// The whole process, from before its entry point, with its k-th allocation
// failing, for k = 0, 1, 2, ... until a run makes fewer: each run gives the
// results of a run without failures, or ends with "mem_alloc_err" on a line
// of its own and status 1; never a crash or an uncaught exception. An earlier
// "output.png" is there before each run: with a picture asked for it is the
// new picture afterwards, or, after the memory message, the earlier one as it
// was, byte for byte, unless the new one was told before memory ran out;
// without, it is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/program_test.h"
#include "support/strings.h"
#include "support/texts.h"

namespace {

struct Case {
  const char* name;
  fs::path matrix;
  std::vector<std::string> args;

  bool drawn() const {
    return std::find(args.begin(), args.end(), "--picture") != args.end();
  }
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProcessMemory : public ProgramTest, public testing::WithParamInterface<Case> {
 protected:
  RunResult runFailing(long k, const fs::path& mark) const {
    RunOptions o = options(GetParam().args);
    o.env = {"TRITABLE_FAIL_ALLOCATION=" + std::to_string(k),
             "TRITABLE_FAILED_MARK=" + mark.string()};
    return runProgram(TRITABLE_FAILING_NEW, o);
  }

  TempDir marks;
};

// Longer than the picture that takes its place, which must then cut it.
const std::string kEarlierPicture(50000, 'e');

TEST_P(ProcessMemory, AnyAllocationThatFailsGivesTheResultsOrTheMemoryMessage) {
  const bool drawn = GetParam().drawn();
  matrixFrom(GetParam().matrix);
  writeText(dir.path() / "output.png", kEarlierPicture);
  const RunResult expected = runFailing(-1, marks.path() / "never");
  ASSERT_EQ(expected.console.find(kMemAllocError), std::string::npos) << expected.console;
  ASSERT_EQ(expected.console.find(kPictureWritten) != std::string::npos, drawn)
      << expected.console;
  const std::string table = readBytes(dir.path() / "output.txt");
  const std::string picture = readBytes(dir.path() / "output.png");
  if (drawn) {
    ASSERT_TRUE(startsWith(picture, "\x89PNG"));
    ASSERT_LT(picture.size(), kEarlierPicture.size());
  } else {
    ASSERT_TRUE(picture == kEarlierPicture);
  }
  long sameResults = 0, memoryMessages = 0;
  for (long k = 0;; ++k) {
    const fs::path mark = marks.path() / std::to_string(k);
    fs::remove(dir.path() / "output.txt");
    writeText(dir.path() / "output.png", kEarlierPicture);
    const RunResult r = runFailing(k, mark);
    if (!fs::exists(mark)) break;
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    const std::size_t message = r.console.find(kMemAllocError);
    if (message != std::string::npos) {
      // The message on a line of its own, after whole lines of what the run
      // without failures says; then the platform's hold, which may have its
      // own prompt.
      ++memoryMessages;
      EXPECT_EQ(r.status, 1);
      const std::string before = r.console.substr(0, message);
      EXPECT_TRUE(startsWith(expected.console, before) &&
                  (before.empty() || endsWith(before, "\n")))
          << r.console;
      EXPECT_EQ(r.console.find("results are"), std::string::npos) << r.console;
      // Memory can run out after the picture (for the viewer): the picture is
      // then the new one, all of it; before, the earlier one.
      const bool told = r.console.find(kPictureWritten) != std::string::npos;
      EXPECT_TRUE(readBytes(dir.path() / "output.png") ==
                  (told ? picture : kEarlierPicture))
          << (told ? "not the new picture" : "not the earlier picture");
      continue;
    }
    ++sameResults;
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(r.console, expected.console);
    EXPECT_EQ(readBytes(dir.path() / "output.txt"), table);
    EXPECT_TRUE(readBytes(dir.path() / "output.png") == picture);
  }
  // The very first one, before the run, stops it.
  EXPECT_GT(memoryMessages, 0);
  EXPECT_GT(sameResults + memoryMessages, 10);
}

// A run and a check with their pictures, and the check of the example, whose
// findings are printed a line at a time, as text and as JSON.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProcessMemory,
    testing::Values(Case{"Run", dataDir() / "tables" / "stored_zeros.dat", {"--picture"}},
                    Case{"CheckPicture",
                         dataDir() / "tables" / "stored_zeros.dat",
                         {"--check", "--picture"}},
                    Case{"Check", sourceDir() / "examples" / "filematr.dat", {"--check"}},
                    Case{"CheckAllAsJson",
                         sourceDir() / "examples" / "filematr.dat",
                         {"--check", "--all", "--format", "json"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
