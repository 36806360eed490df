// Faults a run can meet on this platform, each run through the built program:
// a table that cannot be written or created, a matrix file that cannot be
// read, a viewer that fails, and requests for more memory than there is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "support/matrix_text.h"
#include "support/paths.h"
#include "support/program_test.h"
#include "support/session_posix.h"
#include "support/strings.h"
#include "support/texts.h"

namespace {

// Permissions mean nothing to root, so those cases cannot be shown as root.
bool runAsRoot() { return geteuid() == 0; }

// A run in a directory of its own, with the stand-in viewer.
class Fault : public ProgramTest {};

// A FIFO at `path` that, once the run opens it for reading, gives `text` and
// ends; with `readAfter`, it is the run that writes and this side reads that
// many bytes, then goes.
class Fifo {
 public:
  Fifo(const fs::path& path, std::string text, std::size_t readAfter = 0) {
    mkfifo(path.c_str(), 0644);
    side_ = std::thread([path, text, readAfter] {
      const int fd = open(path.c_str(), readAfter > 0 ? O_RDONLY : O_WRONLY);
      if (fd < 0) return;
      if (readAfter > 0) {
        std::string got(readAfter, '\0');
        for (std::size_t at = 0; at < readAfter;) {
          const ssize_t n = read(fd, got.data() + at, readAfter - at);
          if (n <= 0) break;
          at += static_cast<std::size_t>(n);
        }
      } else if (write(fd, text.data(), text.size()) < 0) {
      }
      close(fd);
    });
  }
  ~Fifo() { side_.join(); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

 private:
  std::thread side_;
};

// --- The check of a file that cannot be read twice -----------------------

// The places of findings come from reading the file again, which a FIFO
// cannot give: its findings come without them, and the check does not wait.
TEST_F(Fault, CheckOfAFifoGivesItsFindingsWithoutPlaces) {
  const Fifo fifo(dir.path() / "filematr.dat", "3\n4 5 6\n0 0 1 2\n-1 0\nx 2\n");
  const RunResult r = run({"--check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.console,
      "filematr.dat: warning: the column of entry 1 of 2 (row 2) is 0: columns count "
      "from 1 [column-zero]\n"
      "filematr.dat: error: expected the value of entry 2 of 2 (row 3), found other "
      "text [number]\n"
      "filematr.dat: 1 error, 1 warning\n");
}

// A FIFO at `path` that, once a run opens it, gives `text` and then bytes
// `filler` for as long as the run reads.
class EndlessFifo {
 public:
  EndlessFifo(const fs::path& path, std::string text, char filler) {
    mkfifo(path.c_str(), 0644);
    side_ = std::thread([path, text, filler] {
      // The run's going is a failed write here, not a signal.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      const int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      const std::string fill(1 << 16, filler);
      if (write(fd, text.data(), text.size()) >= 0)
        while (write(fd, fill.data(), fill.size()) > 0) {
        }
      close(fd);
    });
  }
  ~EndlessFifo() { side_.join(); }
  EndlessFifo(const EndlessFifo&) = delete;
  EndlessFifo& operator=(const EndlessFifo&) = delete;

 private:
  std::thread side_;
};

// After the last pair a run reads nothing more, and the check only the next
// token, however long the stream goes on, of zero bytes or of line feeds: it
// ends as the run does. (Only a bound far above the run's time: the stream
// is endless.)
TEST_F(Fault, CheckOfAnEndlessStreamEndsAsTheRunDoes) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const std::string summary =
      "endless.dat: order 0, 0 entries, 0 stored zeros, bandwidth 0, profile 0, 0 "
      "negative diagonal values\n";
  struct Endless {
    const char* text;
    char filler;
    std::string console;  // of the check
  };
  const Endless streams[] = {
      {"0 0 x", '\0',
       "endless.dat: warning: expected nothing more after the row starts, with no "
       "entries, found other text: is the entry count too small? [trailing]\n" +
           summary + "endless.dat: 0 errors, 1 warning\n"},
      {"0 0", '\n', summary + "endless.dat: 0 errors, 0 warnings\n"}};
  for (const Endless& stream : streams) {
    SCOPED_TRACE(stream.filler == '\0' ? "zero bytes" : "line feeds");
    Clock::duration runTime{};
    {
      const EndlessFifo fifo(dir.path() / "filematr.dat", stream.text, stream.filler);
      const Clock::time_point start = Clock::now();
      const RunResult r = run();
      runTime = Clock::now() - start;
      ASSERT_EQ(r.status, 0) << r.console;
    }
    const EndlessFifo fifo(dir.path() / "endless.dat", stream.text, stream.filler);
    Session session(programPath(), options({"--check", "endless.dat"}));
    ASSERT_TRUE(session.endsWithin(
        std::chrono::duration_cast<milliseconds>(10 * runTime + std::chrono::seconds(2))))
        << "the run took " << std::chrono::duration_cast<milliseconds>(runTime).count()
        << " ms";
    EXPECT_EQ(session.finish().console, stream.console);
  }
}

// --- A conversion's OUT that cannot be written, and IN that is no file ---

// A file size limit stops the writing of OUT part way, as a full disk does:
// the write error, and an earlier OUT as it was, both ways.
TEST_F(Fault, ConversionCutShortIsAWriteErrorAndLeavesOutAsItWas) {
  const std::string matrix = MatrixText(300).diagonal("1.5").text();
  writeText(dir.path() / "in.dat", matrix);
  writeText(
      dir.path() / "in.mtx",
      "%%MatrixMarket matrix coordinate real symmetric\n300 300 300\n" + [] {
        std::string lines;
        for (int i = 1; i <= 300; ++i)
          lines += std::to_string(i) + " 1 " + std::to_string(i) + ".25\n";
        return lines;
      }());
  for (const char* in : {"in.dat", "in.mtx"}) {
    SCOPED_TRACE(in);
    const auto stamp = writeEarlier(dir.path() / "out", "an earlier file\n");
    RunOptions limited = options({"--convert", in, "out"});
    limited.limits.fileSize = 2048;
    const RunResult r = runWith(limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "out: write error\n");
    EXPECT_EQ(readBytes(dir.path() / "out"), "an earlier file\n");
    EXPECT_EQ(fs::last_write_time(dir.path() / "out"), stamp);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              3);
    // The limit is what stopped it.
    limited.limits.fileSize = 1 << 20;
    EXPECT_EQ(runWith(limited).status, 0);
  }
}

// A FIFO cannot be read twice, as both readings need: its text is kept
// beside OUT for the conversion, and gone afterwards.
TEST_F(Fault, ConversionOfAFifoReadsItOnce) {
  const std::string text =
      "%%MatrixMarket matrix coordinate real general\n2 2 3\n2 1 5\n1 2 5\n2 2 1\n";
  {
    const Fifo fifo(dir.path() / "in.mtx", text);
    const RunResult r = run({"--convert", "in.mtx", "out.dat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.console,
        "out.dat: converted from in.mtx (order 2, 1 entry, 1 stored zero; 1 diagonal "
        "value not given: 0.0)\n");
  }
  EXPECT_EQ(readBytes(dir.path() / "out.dat"), "2\n0 1\n0 0 1\n5 1\n");
  fs::remove(dir.path() / "in.mtx");
  // Its findings have their places too, from the text kept.
  {
    const Fifo fifo(dir.path() / "in.mtx", text + "2 1 5\n");
    const RunResult r = run({"--convert", "in.mtx", "out.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, "in.mtx:6:1: error: ")) << r.console;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
            2);
}

// --- Writing "output.txt" fails -------------------------------------------

TEST_F(Fault, FullDiskIsReportedAsAFailureWithoutShowingTheTable) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  fs::create_symlink("/dev/full", dir.path() / "output.txt");
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  // The zero reports still come first: they are made while the table is written.
  EXPECT_EQ(r.console,
            readText(dataDir() / "tables" / "stored_zeros.console") + kTableWriteError);
  EXPECT_FALSE(viewerRan());
}

TEST_F(Fault, TableCutShortPartwayIsReportedAsAFailure) {
  // The file may grow to 4 KiB and no further, like a disk that fills up
  // while the table of a 60-by-60 matrix (about 20 KiB) is written.
  matrix(MatrixText(60).diagonal("1.5").text());
  RunOptions limited = options();
  limited.limits.fileSize = 4096;
  const RunResult r = runWith(limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, kTableWriteError)) << r.console;
  EXPECT_EQ(r.console.find("results are"), std::string::npos);
  EXPECT_FALSE(viewerRan());
  EXPECT_LE(fs::file_size(dir.path() / "output.txt"), 4096u);
}

TEST_F(Fault, ACompleteTableStillEndsWithSuccessUnderTheSameLimit) {
  // The check above is about the write failing, not about the limit.
  matrix(MatrixText(20).diagonal("1.5").text());
  RunOptions limited = options();
  limited.limits.fileSize = 1 << 20;
  const RunResult r = runWith(limited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, std::string(kViewerNotStarted) + kResults);
}

// A table far larger than a pipe holds, whose reader takes ten bytes and goes:
// the writes after that fail.
TEST_F(Fault, TableIntoAFifoWhoseReaderGoesIsAWriteError) {
  matrix(MatrixText(300).diagonal("1.5").text());
  const Fifo table(dir.path() / "output.txt", "", 10);
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, kTableWriteError);
  EXPECT_FALSE(viewerRan());
}

// Zero reports and the final line that nobody can read: the table is still
// all written, and the run does not claim a success it could not report.
TEST_F(Fault, ConsoleThatNobodyReadsLeavesTheTableWhole) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  writeText(dir.path() / "output.txt", "an earlier table");
  RunOptions unread = options();
  unread.standardOutput = Stream::UnreadPipe;
  const RunResult r = runWith(unread);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "stored_zeros.table")));
}

// Started without standard input and output, the run must not take their
// numbers for its files: the console's lines, more than its buffer holds,
// would go into the table.
TEST_F(Fault, ClosedStandardStreamsKeepTheConsoleOutOfTheTable) {
  matrix(MatrixText(300).diagonal("0").text());
  const RunResult open = run();
  ASSERT_EQ(open.status, 0);
  const std::string table = readBytes(dir.path() / "output.txt");
  ASSERT_GT(open.console.size(), 8192u);
  fs::remove(dir.path() / "output.txt");

  RunOptions closed = options();
  closed.standardInput = closed.standardOutput = Stream::Closed;
  const RunResult r = runWith(closed);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readBytes(dir.path() / "output.txt"), table);
  EXPECT_EQ(r.errors, "");
}

// --- Two runs in one folder -----------------------------------------------

// The first run reads its matrix from a FIFO, so it holds "output.txt" for as
// long as the test keeps the rest of the matrix back; a second run meanwhile
// is refused and changes nothing, and the first still writes its table whole.
TEST_F(Fault, SecondRunInTheFolderIsRefusedWhileTheFirstWritesItsTable) {
  const std::string example = readText(dataDir() / "tables" / "example.dat");
  const fs::path fifo = dir.path() / "filematr.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  Session first(programPath(), options());
  const int feed = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(feed, 0);
  // The order alone: the first run is past opening its table, and waits.
  ASSERT_EQ(write(feed, example.data(), 2), 2);
  for (int i = 0; i < 500 && !fs::exists(dir.path() / "output.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const RunResult second = run();
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.console, kTableOpenError);

  ASSERT_EQ(write(feed, example.data() + 2, example.size() - 2),
            static_cast<ssize_t>(example.size() - 2));
  close(feed);
  const RunResult r = first.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "example.table")));
}

// --- Writing "output.png" fails -------------------------------------------

TEST_F(Fault, PictureBeyondTheFileSizeLimitIsAWriteError) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  const std::string table =
      platformExponents(readText(dataDir() / "tables" / "stored_zeros.table"));
  // Room for the table, not for the picture after it.
  RunOptions limited = options({"--picture"});
  limited.limits.fileSize = table.size();
  const RunResult r = runWith(limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            readText(dataDir() / "tables" / "stored_zeros.console") + kPictureWriteError);
  EXPECT_EQ(readText(dir.path() / "output.txt"), table);
}

struct NotAFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

void PrintTo(const NotAFile& f, std::ostream* os) { *os << f.name; }

class PictureNotAFile : public Fault, public testing::WithParamInterface<NotAFile> {};

// Nothing that is there under the name and is not a regular file keeps a
// picture; a FIFO without a reader would also keep the run waiting.
TEST_P(PictureNotAFile, IsAWriteErrorBeforeAnythingIsWritten) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  GetParam().make(dir.path() / "output.png");
  const RunResult r = run({"--picture"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            readText(dataDir() / "tables" / "stored_zeros.console") + kPictureWriteError);
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "stored_zeros.table")));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PictureNotAFile,
    testing::Values(
        NotAFile{"FifoWithoutAReader",
                 [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        NotAFile{"LinkToADevice",
                 [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
        NotAFile{"Socket",
                 [](const fs::path& p) {
                   sockaddr_un address = {};
                   address.sun_family = AF_UNIX;
                   ASSERT_LT(p.string().size(), sizeof address.sun_path);
                   std::strcpy(address.sun_path, p.c_str());
                   const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                   ASSERT_EQ(
                       bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
                       0);
                   close(fd);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A device is every run's at once: a table sent to /dev/null by one run does
// not keep another's from going there too.
TEST_F(Fault, ATableLinkedToADeviceIsNoTableAnotherRunHolds) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  fs::create_symlink("/dev/null", dir.path() / "output.txt");
  std::ofstream other;
  ASSERT_TRUE(openOutput(other, "/dev/null", std::ios_base::binary, OutputOpen{}));
  const RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(endsWith(r.console, kResults)) << r.console;
}

// --- Writing "output.png" fails, as a disk does ----------------------------

TEST_F(Fault, FullDiskForThePictureEndsTheRunAsAFullDiskForTheTableDoes) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  fs::create_symlink("/dev/full", dir.path() / "output.txt");
  const RunResult table = runOnTerminal();
  fs::remove(dir.path() / "output.txt");

  fs::create_symlink("/dev/full", dir.path() / "output.png");
  const RunResult r = runOnTerminal({"--picture"});
  std::string expected = table.console;
  const std::size_t at = expected.find(kTableWriteError);
  ASSERT_NE(at, std::string::npos) << expected;
  expected.replace(at, std::strlen(kTableWriteError), kPictureWriteError);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, expected);
  EXPECT_FALSE(viewerRan());
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "stored_zeros.table")));
}

TEST_F(Fault, TableThatCannotBeWrittenLeavesAnEarlierPictureAsItWas) {
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  fs::create_symlink("/dev/full", dir.path() / "output.txt");
  writeText(dir.path() / "output.png", "an earlier picture");
  const RunResult r = runOnTerminal({"--picture"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(kTableWriteError), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("picture is"), std::string::npos);
  EXPECT_EQ(readBytes(dir.path() / "output.png"), "an earlier picture");
  EXPECT_FALSE(viewerRan());
}

// --- "output.txt" cannot be created ---------------------------------------

struct Blocked {
  const char* name;
  bool needsPermissions;  // shown only when permissions are enforced
  std::function<void(const fs::path&)> block;
};

void PrintTo(const Blocked& b, std::ostream* os) { *os << b.name; }

class OutputBlocked : public Fault, public testing::WithParamInterface<Blocked> {};

TEST_P(OutputBlocked, StopsWithTheOpenErrorAndLeavesTheMatrixFileAlone) {
  if (GetParam().needsPermissions && runAsRoot()) GTEST_SKIP() << "permissions bypassed";
  const std::string original = readText(dataDir() / "tables" / "example.dat");
  matrix(original);
  const auto stamp = fs::last_write_time(dir.path() / "filematr.dat");
  GetParam().block(dir.path());
  const RunResult r = run();
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, kTableOpenError)) << r.console;
  EXPECT_EQ(r.console.find("results are"), std::string::npos);
  EXPECT_EQ(readText(dir.path() / "filematr.dat"), original);
  EXPECT_EQ(fs::last_write_time(dir.path() / "filematr.dat"), stamp);
  EXPECT_FALSE(viewerRan());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OutputBlocked,
    testing::Values(
        Blocked{"DirectoryOfThatName", false,
                [](const fs::path& d) { fs::create_directory(d / "output.txt"); }},
        Blocked{"LinkIntoAMissingDirectory", false,
                [](const fs::path& d) {
                  fs::create_symlink(d / "missing" / "output.txt", d / "output.txt");
                }},
        Blocked{"NoWritePermission", true,
                [](const fs::path& d) {
                  fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- "output.txt" is the matrix file under another name ---------------------

struct Alias {
  const char* name;
  std::function<void(const fs::path&)> make;
};

void PrintTo(const Alias& a, std::ostream* os) { *os << a.name; }

class TableIsTheMatrix : public Fault, public testing::WithParamInterface<Alias> {};

TEST_P(TableIsTheMatrix, StopsBeforeEitherFileChanges) {
  const std::string original = readText(dataDir() / "tables" / "example.dat");
  fs::create_directory(dir.path() / "data");
  writeText(dir.path() / "data" / "matrix.dat", original);
  GetParam().make(dir.path());
  const auto stamp = fs::last_write_time(dir.path() / "data" / "matrix.dat");
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, kTableOpenError)) << r.console;
  EXPECT_EQ(readText(dir.path() / "data" / "matrix.dat"), original);
  EXPECT_EQ(fs::last_write_time(dir.path() / "data" / "matrix.dat"), stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TableIsTheMatrix,
    testing::Values(Alias{"HardLinks",
                          [](const fs::path& d) {
                            fs::create_hard_link(d / "data" / "matrix.dat",
                                                 d / "filematr.dat");
                            fs::create_hard_link(d / "data" / "matrix.dat",
                                                 d / "output.txt");
                          }},
                    Alias{"SymbolicLinkToTheMatrixFile",
                          [](const fs::path& d) {
                            fs::create_symlink("data/matrix.dat", d / "filematr.dat");
                            fs::create_symlink("filematr.dat", d / "output.txt");
                          }},
                    // The same file reached through a linked directory: the names differ
                    // all the way.
                    Alias{"SecondPath",
                          [](const fs::path& d) {
                            fs::create_directory_symlink("data", d / "elsewhere");
                            fs::create_symlink(d / "data" / "matrix.dat",
                                               d / "filematr.dat");
                            fs::create_symlink("elsewhere/matrix.dat", d / "output.txt");
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

// --input FILE that is "output.txt", or with --picture "output.png", by a
// symbolic link, a chain of them or a linked folder: refused as the table
// that is the matrix file is, before either file changes. FILE a link to a
// matrix elsewhere is that matrix.
TEST_F(Fault, InputLinkedToTheTableOrThePictureIsRefusedBeforeEitherChanges) {
  const fs::path& d = dir.path();
  const auto tableStamp = writeEarlier(d / "output.txt", "an earlier table\n");
  const auto pictureStamp = writeEarlier(d / "output.png", "an earlier picture");
  fs::create_symlink("output.txt", d / "table.dat");
  fs::create_symlink("table.dat", d / "chain.dat");
  fs::create_symlink(d / "output.txt", d / "absolute.dat");
  fs::create_symlink("output.png", d / "picture.dat");
  fs::create_directory_symlink(".", d / "here");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {
           Case{{"--input", "table.dat"}, kTableOpenError},
           Case{{"-i", "chain.dat", "--picture"}, kTableOpenError},
           Case{{"-i", "absolute.dat"}, kTableOpenError},
           Case{{"-i", "here/output.txt"}, kTableOpenError},
           Case{{"--picture", "-i", "picture.dat"}, kPictureWriteError},
           Case{{"--picture", "-i", "here/here/output.png"}, kPictureWriteError},
       }) {
    SCOPED_TRACE(c.args[1]);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, c.message)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
    EXPECT_EQ(readBytes(d / "output.txt"), "an earlier table\n");
    EXPECT_EQ(fs::last_write_time(d / "output.txt"), tableStamp);
    EXPECT_EQ(readBytes(d / "output.png"), "an earlier picture");
    EXPECT_EQ(fs::last_write_time(d / "output.png"), pictureStamp);
  }

  const fs::path example = dataDir() / "tables" / "example.dat";
  fs::create_symlink(fs::absolute(example), d / "linked.dat");
  const RunResult r = run({"-i", "linked.dat"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(readText(d / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "example.table")));
}

// --- The check's picture is a file the program reads or writes -------------

// "output.png" a symbolic link to the checked file, to the run's matrix file
// or to the table: the picture is refused and each stays as it was.
TEST_F(Fault, CheckedPictureLinkedToAFileTheProgramUsesIsAWriteError) {
  const std::string original = readText(dataDir() / "tables" / "example.dat");
  const std::string checked = MatrixText(4).pair(3, "2.5", 1).text();
  matrix(original);
  writeText(dir.path() / "other.dat", checked);
  writeText(dir.path() / "output.txt", "an earlier table\n");
  for (const char* target : {"other.dat", "filematr.dat", "output.txt"}) {
    SCOPED_TRACE(target);
    fs::remove(dir.path() / "output.png");
    fs::create_symlink(target, dir.path() / "output.png");
    const RunResult r = run({"--check", "--picture", "other.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endsWith(
        r.console, std::string("other.dat: 0 errors, 0 warnings\n") + kPictureWriteError))
        << r.console;
    EXPECT_TRUE(readText(dir.path() / "other.dat") == checked) << "other.dat changed";
    EXPECT_TRUE(readText(dir.path() / "filematr.dat") == original)
        << "filematr.dat changed";
    EXPECT_EQ(readText(dir.path() / "output.txt"), "an earlier table\n");
  }
}

// --- "filematr.dat" cannot be read ----------------------------------------

struct Unreadable {
  const char* name;
  bool needsPermissions;
  std::function<void(const fs::path&)> make;
  const char* message;
  const char* finding;  // what the check says of it
};

void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.name; }

class MatrixUnreadable : public Fault, public testing::WithParamInterface<Unreadable> {};

TEST_P(MatrixUnreadable, StopsWithItsMessage) {
  if (GetParam().needsPermissions && runAsRoot()) GTEST_SKIP() << "permissions bypassed";
  GetParam().make(dir.path());
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, GetParam().message)) << r.console;
  EXPECT_EQ(r.console.find("results are"), std::string::npos);
  EXPECT_EQ(r.errors, "");
  // The check errs where the run refuses.
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(startsWith(check.console, GetParam().finding)) << check.console;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MatrixUnreadable,
    testing::Values(Unreadable{"LinkToItself", false,
                               [](const fs::path& d) {
                                 fs::create_symlink("filematr.dat", d / "filematr.dat");
                               },
                               kMatrixOpenError, "filematr.dat: error: cannot be opened"},
                    Unreadable{"NoReadPermission", true,
                               [](const fs::path& d) {
                                 writeText(d / "filematr.dat", "1\n1.0\n0 0\n");
                                 fs::permissions(d / "filematr.dat",
                                                 fs::perms::owner_write);
                               },
                               kMatrixOpenError, "filematr.dat: error: cannot be opened"},
                    // Opens, but every read of it fails.
                    Unreadable{
                        "ReadsFail", false,
                        [](const fs::path& d) {
                          fs::create_symlink("/proc/self/mem", d / "filematr.dat");
                        },
                        kReadDataError,
                        "filematr.dat:1:1: error: expected the order, but the file "
                        "cannot be read from here [number]"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The viewer fails -------------------------------------------------------

struct ViewerEnd {
  const char* name;
  const char* script;
};

void PrintTo(const ViewerEnd& v, std::ostream* os) { *os << v.name; }

class ViewerFails : public Fault, public testing::WithParamInterface<ViewerEnd> {};

TEST_P(ViewerFails, RunStillEndsWithItsFinalMessageAndSuccess) {
  viewer(GetParam().script);
  matrixFrom(dataDir() / "tables" / "example.dat");
  const RunResult r = runOnTerminal();
  EXPECT_TRUE(viewerRan());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kResults);
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewerFails,
                         testing::Values(ViewerEnd{"KilledBySigkill", "kill -KILL $$\n"},
                                         ViewerEnd{"KilledBySigsegv", "kill -SEGV $$\n"},
                                         ViewerEnd{"KilledBySigterm", "kill -TERM $$\n"},
                                         ViewerEnd{"ExitsWithAnError", "exit 2\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Huge requests ----------------------------------------------------------

// Headroom over the arrays a request actually allocated, for the program, its
// libraries and, in sanitizer builds, the sanitizer runtime (a run that
// allocates nothing peaks at about 4 MB, 16 MB with sanitizers).
#ifndef TRITABLE_SHADOW_FACTOR
#define TRITABLE_SHADOW_FACTOR 1
#endif

// AddressSanitizer writes the shadow of every block it hands out, one byte for
// eight, also of the pages the program never touches.
#ifndef TRITABLE_HANDED_OUT_SHADOW
#define TRITABLE_HANDED_OUT_SHADOW 0
#endif

std::uint64_t memoryAllowance(std::uint64_t arrayBytes,
                              std::uint64_t untouchedBytes = 0) {
  return arrayBytes * TRITABLE_SHADOW_FACTOR +
         untouchedBytes * TRITABLE_HANDED_OUT_SHADOW / 8 + (std::uint64_t{64} << 20);
}

// Copies of `line` after what the file holds, the last one cut so that the
// file is `size` bytes: all of it on the disk, no hole.
void appendUpTo(const fs::path& path, const std::string& line, std::uint64_t size) {
  std::string lines;
  while (lines.size() < (1u << 20)) lines += line;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  for (std::uint64_t at = fs::file_size(path); at < size; at += lines.size())
    out.write(lines.data(), static_cast<std::streamsize>(
                                std::min<std::uint64_t>(lines.size(), size - at)));
}

// What reading a batch of pairs may take beside the arrays: its text and the
// text read ahead (2 MiB each in the machine's plan), and the room its pairs
// are converted into, 12 bytes for each pair of at least 4 bytes of text.
constexpr std::uint64_t kOneBatch = 2 * (2u << 20) + (2u << 20) / 4 * 12;

struct HugeRequest {
  const char* name;
  std::function<std::string()> file;
  const char* message;
  std::uint64_t arrayBytes;      // what the program may allocate before it stops
  std::uint64_t untouchedBytes;  // what it may ask for and never touch
  // Not a file of that text: "filematr.dat" made some other way.
  std::function<std::unique_ptr<Fifo>(const fs::path&)> make = nullptr;
};

void PrintTo(const HugeRequest& h, std::ostream* os) { *os << h.name; }

class Huge : public Fault, public testing::WithParamInterface<HugeRequest> {};

TEST_P(Huge, StopsWithItsMessageUsingNoMoreThanItTried) {
  std::unique_ptr<Fifo> fifo;
  if (GetParam().make)
    fifo = GetParam().make(dir.path() / "filematr.dat");
  else
    matrix(GetParam().file());
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, GetParam().message)) << r.console;
  EXPECT_LE(r.peakMemoryBytes,
            memoryAllowance(GetParam().arrayBytes, GetParam().untouchedBytes))
      << "allocated at most " << GetParam().arrayBytes << " bytes of arrays";
  EXPECT_EQ(fs::file_size(dir.path() / "output.txt"), 0u);

  // The check errs too, with no more memory than the run's row starts.
  fifo.reset();
  if (GetParam().make) fifo = GetParam().make(dir.path() / "filematr.dat");
  const RunResult check = run({"--check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.console.find(": error: "), std::string::npos) << check.console;
  EXPECT_LE(check.peakMemoryBytes, memoryAllowance(GetParam().arrayBytes))
      << check.console;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Huge,
    testing::Values(
        // Arrays over 4 GiB are refused before anything is allocated.
        HugeRequest{"Order4294967295", [] { return std::string("4294967295\n"); },
                    kMemAllocError, 0, 0},
        HugeRequest{"Order536870911", [] { return std::string("536870911\n"); },
                    kMemAllocError, 0, 0},
        // Files too short for their order are refused before their arrays
        // are asked for.
        HugeRequest{"Order100000000ShortFile",
                    [] { return std::string("100000000\n1.0 2.0\n"); }, kReadDataError, 0,
                    0},
        HugeRequest{"Order400000000Alone", [] { return std::string("400000000\n"); },
                    kReadDataError, 0, 0},
        // No size to tell how short they are: the memory taken must grow with
        // what the file holds, not with what its order asks for.
        HugeRequest{"Order500000000FromAFifo", nullptr, kReadDataError, 0, 6000000016,
                    [](const fs::path& p) {
                      return std::make_unique<Fifo>(p, "500000000\n1.5 ");
                    }},
        HugeRequest{"Order500000000InTwoGigabytesOfZeroBytes", nullptr, kReadDataError, 0,
                    6000000016,
                    [](const fs::path& p) {
                      writeText(p, "500000000\n1.5\n");
                      fs::resize_file(p, std::uintmax_t{2} << 30);
                      return nullptr;
                    }},
        // 31623 rows leave room for 499 million entries, which the file
        // claims and does not hold.
        HugeRequest{"EntryCount499000000NotHeld",
                    [] {
                      return MatrixText(31623)
                          .entryCount(499000000)
                          .pair(31623, "1.5", 1)
                          .trailing("x")
                          .text();
                    },
                    kReadDataError, 31624ull * 8 + 31625ull * 4, 499000001ull * 12},
        // 60000 rows claim 536870910 entries, 6 GiB of arrays, in a file of
        // 2 GiB that is refused at its first pair: memory for what is read,
        // not for what the rest of the file could hold.
        HugeRequest{"EntryCount536870910InTwoGigabytesOfZeroBytes", nullptr,
                    kReadDataError, 60001ull * 8 + 60002ull * 4, 536870911ull * 12,
                    [](const fs::path& p) {
                      writeText(p, MatrixText(60000).entryCount(536870910).text());
                      fs::resize_file(p, std::uintmax_t{2} << 30);
                      return nullptr;
                    }},
        HugeRequest{
            "EntryCount536870910InTwoGigabytesOfPairsAfterAWord", nullptr, kReadDataError,
            60001ull * 8 + 60002ull * 4 + kOneBatch, 536870911ull * 12,
            [](const fs::path& p) {
              writeText(p,
                        MatrixText(60000).entryCount(536870910).trailing("x 1\n").text());
              appendUpTo(p, "1.5 1\n", std::uint64_t{2} << 30);
              return nullptr;
            }},
        // 65537 rows leave room for 2147483647 entries: 16 GiB of values.
        HugeRequest{"EntryCount2147483647",
                    [] { return MatrixText(65537).entryCount(2147483647).text(); },
                    kMemAllocError, (65538ull * 8) + (65539ull * 4), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A /proc file gives its size as 0 whatever it holds; here a process's
// command line, "1 5 0 0" and a zero byte: a matrix of order 1.
TEST_F(Fault, AFileWhoseSizeIsGivenAsZeroIsRead) {
  matrix("1 5 0 0\n");
  const RunResult plain = run();
  ASSERT_EQ(plain.status, 0);
  const std::string table = readBytes(dir.path() / "output.txt");
  fs::remove(dir.path() / "output.txt");

  const pid_t holder = fork();
  if (holder == 0) {
    execl("/bin/sleep", "1 5 0 0", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  const fs::path cmdline = "/proc/" + std::to_string(holder) + "/cmdline";
  for (int i = 0; i < 500 && !startsWith(readBytes(cmdline), "1 5 0 0"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  fs::remove(dir.path() / "filematr.dat");
  fs::create_symlink(cmdline, dir.path() / "filematr.dat");
  const RunResult r = run();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, plain.console);
  EXPECT_EQ(readBytes(dir.path() / "output.txt"), table);
}

// Memory that runs out at one address-space limit or another while a dense
// table is formatted on threads: one limit leaves the crew at work on a round
// while the calling thread, formatting the round the crew could not, runs out.
// Every limit gives the whole table, or the memory message and status 1.
TEST_F(Fault, MemoryThatRunsOutWhileTheTableIsFormattedGivesTheTableOrTheMessage) {
#ifdef TRITABLE_SANITIZED
  GTEST_SKIP() << "sanitizer runtimes need more address space than the limits";
#endif
  MatrixText dense(1500);
  dense.diagonal("1.25");
  for (unsigned i = 2; i <= 1500; ++i)
    for (unsigned j = 1; j < i; ++j) dense.pair(i, "-1.0625e-3", j);
  matrix(dense.text());
  const RunResult whole = run();
  ASSERT_EQ(whole.status, 0);
  const std::string table = readBytes(dir.path() / "output.txt");
  for (std::uint64_t megabytes = 40; megabytes <= 120; megabytes += 4) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB of address space");
    RunOptions limited = options();
    limited.limits.addressSpace = megabytes << 20;
    const RunResult r = runWith(limited);
    if (r.status == 1) {
      EXPECT_EQ(r.console, kMemAllocError);
      continue;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, whole.console);
    EXPECT_TRUE(readBytes(dir.path() / "output.txt") == table);
  }
}

// Requests that fit in 32 bits but not in the memory the run may have take
// the allocation failure's path: the run here may map 512 MiB.
TEST_F(Fault, AllocationThatFailsAtRunTimeGivesTheMemoryMessage) {
#ifdef TRITABLE_SANITIZED
  GTEST_SKIP() << "sanitizer runtimes need more address space than the limit";
#endif
  struct Case {
    const char* name;
    std::string file;
    std::uintmax_t size;  // zero bytes after the text up to this size
  };
  const Case cases[] = {
      // 800 MB of diagonal: fails in the constructor, in a file long enough
      // to hold its order.
      {"diagonal", "100000000\n1.0 2.0\n", 400000012},
      // 14143 rows leave room for 100000000 entries, 800 MB of values: fails
      // while the entries are read.
      {"entries", MatrixText(14143).entryCount(100000000).text(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    matrix(c.file);
    if (c.size > 0) fs::resize_file(dir.path() / "filematr.dat", c.size);
    RunOptions limited = options();
    limited.limits.addressSpace = std::uint64_t{512} << 20;
    const RunResult r = runWith(limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, kMemAllocError)) << r.console;
    EXPECT_EQ(r.errors, "");
  }
}

}  // namespace
