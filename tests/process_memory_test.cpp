// The whole process, from before its entry point, with its k-th allocation
// failing, for k = 0, 1, 2, ... until a run makes fewer: each run gives the
// results of a run without failures, or ends with "mem_alloc_err" and status
// 1; never a crash or an uncaught exception.
#include <gtest/gtest.h>

#include <string>

#include "support/paths.h"
#include "support/program_test.h"
#include "support/texts.h"

namespace {

class ProcessMemory : public ProgramTest {
 protected:
  RunResult runFailing(long k, const fs::path& mark) const {
    RunOptions o = options({"--picture"});
    o.env = {"TRITABLE_FAIL_ALLOCATION=" + std::to_string(k),
             "TRITABLE_FAILED_MARK=" + mark.string()};
    return runProgram(TRITABLE_FAILING_NEW, o);
  }

  TempDir marks;
};

TEST_F(ProcessMemory, AnyAllocationThatFailsGivesTheResultsOrTheMemoryMessage) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  const RunResult expected = runFailing(-1, marks.path() / "never");
  ASSERT_EQ(expected.status, 0) << expected.console;
  const std::string table = readBytes(dir.path() / "output.txt");
  const std::string picture = readBytes(dir.path() / "output.png");
  long sameResults = 0, memoryMessages = 0;
  for (long k = 0;; ++k) {
    const fs::path mark = marks.path() / std::to_string(k);
    fs::remove(dir.path() / "output.txt");
    fs::remove(dir.path() / "output.png");
    const RunResult r = runFailing(k, mark);
    if (!fs::exists(mark)) break;
    SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
    if (r.status == 1) {
      // The message, then the platform's hold, which may have its own prompt.
      ++memoryMessages;
      EXPECT_NE(r.console.find(kMemAllocError), std::string::npos) << r.console;
      EXPECT_EQ(r.console.find("results are"), std::string::npos) << r.console;
      continue;
    }
    ++sameResults;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, expected.console);
    EXPECT_EQ(readBytes(dir.path() / "output.txt"), table);
    EXPECT_EQ(readBytes(dir.path() / "output.png"), picture);
  }
  // The very first one, before the run, stops it.
  EXPECT_GT(memoryMessages, 0);
  EXPECT_GT(sameResults + memoryMessages, 10);
}

}  // namespace
