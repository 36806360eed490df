#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/output_file.h"
#include "support/matrix_text.h"
#include "support/paths.h"
#include "support/program_test.h"
#include "support/refusals.h"
#include "support/strings.h"
#include "support/texts.h"

namespace {

// A run of the program in a directory of its own. These runs stop before the
// viewer, so they need no display and run on every platform.
class Run : public ProgramTest {};

TEST_F(Run, MissingMatrixFileStopsWithoutCreatingTheTable) {
  // Arguments other than the options change nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"table", "--", "-x"}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, kMatrixOpenError)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
    EXPECT_EQ(r.errors, "");
    EXPECT_FALSE(fs::exists(dir.path() / "output.txt"));
  }
}

// Another run that is writing "output.txt" holds it as the program does; this
// one must neither empty it nor write into it, nor touch its own matrix file.
TEST_F(Run, TableThatAnotherRunHoldsIsRefusedWithBothFilesAsTheyWere) {
  const std::string example = readText(dataDir() / "tables" / "example.dat");
  const auto matrixStamp = writeEarlier(dir.path() / "filematr.dat", example);
  const auto tableStamp =
      writeEarlier(dir.path() / "output.txt", "the other run's table");
  {
    std::ofstream held;
    ASSERT_TRUE(openOutput(held, (dir.path() / "output.txt").string().c_str(),
                           std::ios_base::binary, OutputOpen{}));
    const RunResult r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, kTableOpenError)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
  }
  EXPECT_EQ(readBytes(dir.path() / "output.txt"), "the other run's table");
  EXPECT_EQ(fs::last_write_time(dir.path() / "output.txt"), tableStamp);
  EXPECT_EQ(readText(dir.path() / "filematr.dat"), example);
  EXPECT_EQ(fs::last_write_time(dir.path() / "filematr.dat"), matrixStamp);
  // Once the other run has closed it, the table is this run's to write.
  EXPECT_EQ(run().console.find("open file error"), std::string::npos);
}

TEST_F(Run, FatalStopEndsOnceInputHoldsALineOrEnds) {
  // The hold is the platform's own ("pause" on Windows); what must hold
  // everywhere is that it gives way to a line or to the end of input.
  for (const std::string input : {"", "\n", "more than one\nline\n"}) {
    RunOptions o = options();
    o.input = input;
    const RunResult r = runWith(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, kMatrixOpenError)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
    EXPECT_EQ(r.errors, "");
  }
}

TEST_F(Run, HelpAndVersionOpenCreateOrChangeNoFile) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  const auto stamp = writeEarlier(dir.path() / "output.txt", "an earlier table\n");
  struct Case {
    std::vector<std::string> args;
    std::string console;  // its start
  };
  const std::string version = "tritable " TRITABLE_VERSION "\n";
  for (const Case& c :
       {Case{{"--help"}, "Usage: tritable"}, Case{{"-h"}, "Usage: tritable"},
        Case{{"/?"}, "Usage: tritable"}, Case{{"--version"}, version},
        Case{{"table", "--version"}, version}}) {
    SCOPED_TRACE(c.args.back());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(startsWith(r.console, c.console)) << r.console;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(readText(dir.path() / "output.txt"), "an earlier table\n");
    EXPECT_EQ(fs::last_write_time(dir.path() / "output.txt"), stamp);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              2);
  }
  // The usage names every option; the version is all there is to say.
  const RunResult help = run({"--help"});
  for (const char* option :
       {"--help", "-h", "/?", "--version", "--picture", "--check",
        "tritable --check writes no table: it says where files have what a\n"
        "run refuses, and what a run accepts that looks like a mistake",
        "man -l man/tritable.1", "tritable --convert [--lower] IN OUT", "--lower"})
    EXPECT_NE(help.console.find(option), std::string::npos) << option;
  EXPECT_EQ(run({"--version"}).console, version);
}

// Every file in the run's directory, and its time.
std::vector<std::pair<fs::path, fs::file_time_type>> filesIn(const fs::path& dir) {
  std::vector<std::pair<fs::path, fs::file_time_type>> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files.emplace_back(entry.path().filename(), fs::last_write_time(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(Run, UnknownOptionsAreRefusedBeforeAnyFileIsTouched) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  writeEarlier(dir.path() / "output.txt", "an earlier table\n");
  writeEarlier(dir.path() / "output.png", "an earlier picture");
  const auto before = filesIn(dir.path());
  struct Case {
    std::vector<std::string> args;
    std::string refused;
  };
  for (const Case& c :
       {Case{{"--pictrue"}, "--pictrue"}, Case{{"--check", "--pictrue"}, "--pictrue"},
        Case{{"--pictures"}, "--pictures"}, Case{{"-picture"}, "-picture"},
        Case{{"table", "-x", "--y"}, "-x"}, Case{{"-"}, "-"},
        Case{{"--help", "--check", "-h-"}, "-h-"},
        Case{{"--check", "-x", "--", "-y"}, "-x"}}) {
    SCOPED_TRACE(c.refused);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.console, "tritable: unknown option '" + c.refused + "'\n" + kTryHelp);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(filesIn(dir.path()), before);
  }
  // One file only for a picture.
  const RunResult r = run({"--check", "--picture", "filematr.dat", "filematr.dat"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.console,
            std::string("tritable: --check --picture takes one file\n") + kTryHelp);
  EXPECT_EQ(filesIn(dir.path()), before);
}

TEST_F(Run, ConvertTakesTwoFilesAndNoOtherOptionButLower) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  writeEarlier(dir.path() / "out.mtx", "an earlier file\n");
  const auto before = filesIn(dir.path());
  struct Case {
    std::vector<std::string> args;
    std::string refused;
  };
  for (const Case& c :
       {Case{{"--convert"}, "--convert takes two files, IN and OUT"},
        Case{{"--convert", "filematr.dat"}, "--convert takes two files, IN and OUT"},
        Case{{"--convert", "filematr.dat", "out.mtx", "more"},
             "--convert takes two files, IN and OUT"},
        Case{{"--convert", "--check", "filematr.dat", "out.mtx"},
             "--convert goes with no --check or --picture"},
        Case{{"--picture", "--convert", "filematr.dat", "out.mtx"},
             "--convert goes with no --check or --picture"},
        Case{{"--lower"}, "--lower goes with --convert only"},
        Case{{"--check", "--lower", "filematr.dat"},
             "--lower goes with --convert only"}}) {
    SCOPED_TRACE(c.refused);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.console, "tritable: " + c.refused + "\n" + kTryHelp);
    EXPECT_EQ(filesIn(dir.path()), before);
  }
}

// Both ways through the program: one line each, no table, no viewer, no
// hold; OUT takes an earlier file's place only when the conversion succeeds.
TEST_F(Run, ConvertWritesOutAndNothingElse) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  writeEarlier(dir.path() / "out.mtx", "an earlier file\n");
  RunResult r = run({"--convert", "filematr.dat", "out.mtx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.console,
      "out.mtx: converted from filematr.dat (order 3, 2 entries, 0 stored zeros)\n");
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(startsWith(readBytes(dir.path() / "out.mtx"),
                         "%%MatrixMarket matrix coordinate real symmetric\n"));
  r = run({"--convert", "--lower", "out.mtx", "back.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console,
            "back.dat: converted from out.mtx (order 3, 2 entries, 0 stored zeros)\n");
  EXPECT_EQ(readBytes(dir.path() / "back.dat"), "3\n4 5 6\n0 0 1 2\n-1 1\n-2 2\n");
  // A file that cannot be converted: its findings, status 1, OUT as it was.
  matrix("3\n4 5 6\n0 0 1 2\n-1 0\n-2 2\n");
  r = run({"--convert", "--", "filematr.dat", "back.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, "filematr.dat:4:4: error: ")) << r.console;
  EXPECT_EQ(readBytes(dir.path() / "back.dat"), "3\n4 5 6\n0 0 1 2\n-1 1\n-2 2\n");
  EXPECT_FALSE(fs::exists(dir.path() / "output.txt"));
  EXPECT_EQ(filesIn(dir.path()).size(), 3u);
}

TEST_F(Run, CheckWritesNothingAndTouchesNoFile) {
  matrixFrom(dataDir() / "check" / "columns_from_zero.dat");
  writeEarlier(dir.path() / "output.txt", "an earlier table\n");
  writeEarlier(dir.path() / "output.png", "an earlier picture");
  writeEarlier(dir.path() / "-x.dat", readText(dataDir() / "check" / "clean.dat"));
  const auto before = filesIn(dir.path());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string start;  // of the console
  };
  for (const Case& c :
       {Case{{"--check"}, 1, "filematr.dat:4:3: warning: "},
        Case{{"--check", "filematr.dat"}, 1, "filematr.dat:4:3: warning: "},
        Case{{"--check", "--", "-x.dat"}, 0, "-x.dat: order 3, 2 entries"},
        Case{{"--check", "missing.dat"}, 1, "missing.dat: error: "},
        Case{{"--check", "--picture", "missing.dat"}, 1, "missing.dat: error: "}}) {
    SCOPED_TRACE(c.args.back());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(startsWith(r.console, c.start)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
    EXPECT_EQ(r.console.find("picture is"), std::string::npos);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(filesIn(dir.path()), before);
  }
  // No table is made, even where there was none.
  fs::remove(dir.path() / "output.txt");
  EXPECT_EQ(run({"--check"}).status, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "output.txt"));
}

TEST_F(Run, CheckedPictureThatCannotBeWrittenIsAWriteError) {
  const std::string original = readText(dataDir() / "tables" / "example.dat");
  matrix(original);
  const fs::path picture = dir.path() / "output.png";
  fs::create_directory(picture);
  RunResult r = run({"--check", "--picture"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, "filematr.dat: order 3")) << r.console;
  EXPECT_NE(r.console.find(std::string("\nfilematr.dat: 0 errors, 0 warnings\n") +
                           kPictureWriteError),
            std::string::npos)
      << r.console;
  fs::remove(picture);
  // A file the program reads or writes under the picture's name stays as it
  // was: the checked file, the run's matrix file, the table.
  const std::string checked = MatrixText(4).pair(3, "2.5", 1).text();
  writeText(dir.path() / "other.dat", checked);
  writeText(dir.path() / "output.txt", "an earlier table\n");
  for (const char* target : {"other.dat", "filematr.dat", "output.txt"}) {
    SCOPED_TRACE(target);
    fs::remove(picture);
    fs::create_hard_link(dir.path() / target, picture);
    r = run({"--check", "--picture", "other.dat"});
    EXPECT_EQ(r.status, 1);
    // The check's findings come first.
    EXPECT_TRUE(startsWith(r.console, "other.dat:") &&
                endsWith(r.console, kPictureWriteError))
        << r.console;
    EXPECT_TRUE(readText(dir.path() / "other.dat") == checked) << "other.dat changed";
    EXPECT_TRUE(readText(dir.path() / "filematr.dat") == original)
        << "filematr.dat changed";
    EXPECT_EQ(readText(dir.path() / "output.txt"), "an earlier table\n");
  }
}

TEST_F(Run, CheckedFileWithAnErrorGetsNoPicture) {
  matrix("3\n4 5 6\n0 0 1 2\n-1 1\n-2 9\n");
  const auto stamp = writeEarlier(dir.path() / "output.png", "an earlier picture");
  const RunResult r = run({"--check", "--picture"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console.find("picture is"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("[column-range]"), std::string::npos) << r.console;
  // It says so last, where the picture would have been named.
  EXPECT_TRUE(endsWith(
      r.console, "\nfilematr.dat: note: no picture of a file with errors [picture]\n"))
      << r.console;
  EXPECT_EQ(readBytes(dir.path() / "output.png"), "an earlier picture");
  EXPECT_EQ(fs::last_write_time(dir.path() / "output.png"), stamp);
}

// Standard error in a file is nobody watching: nothing is written there, by
// the program whose progress line shows for any work either, and the console
// is the program's own.
TEST_F(Run, ProgressLineGoesToNoFile) {
  struct Case {
    std::string matrix;
    std::vector<std::string> args;
  };
  const std::string zeros = readText(dataDir() / "tables" / "stored_zeros.dat");
  for (const Case& c : {Case{zeros, {"--check"}}, Case{zeros, {"--check", "--picture"}},
                        Case{"3\n4 5 x\n0 0 0 0\n", {}}}) {
    SCOPED_TRACE(c.matrix + (c.args.empty() ? "" : " " + c.args.back()));
    matrix(c.matrix);
    const RunResult usual = run(c.args);
    const RunResult quick = runProgram(TRITABLE_QUICK_PROGRESS, options(c.args));
    EXPECT_EQ(quick.errors, "");
    EXPECT_EQ(quick.console, usual.console);
    EXPECT_EQ(quick.status, usual.status);
  }
}

TEST_F(Run, TableThatIsTheMatrixFileUnderAnotherNameIsRefusedBeforeEitherChanges) {
  const std::string original = readText(dataDir() / "tables" / "example.dat");
  matrix(original);
  fs::create_hard_link(dir.path() / "filematr.dat", dir.path() / "output.txt");
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, kTableOpenError)) << r.console;
  EXPECT_EQ(readText(dir.path() / "filematr.dat"), original);
}

// --input FILE: the run reads FILE, "filematr.dat" untouched, and writes what
// it writes for FILE under the default name, in the working directory. Here
// "output.png" is a directory, so that the run ends once the table is written,
// before the viewer.
TEST_F(Run, InputIsReadInPlaceOfTheMatrixFileAndGivesItsTableHere) {
  const std::string zeros = readText(dataDir() / "tables" / "stored_zeros.dat");
  fs::create_directory(dir.path() / "output.png");
  matrix(zeros);
  const RunResult usual = run({"--picture"});
  ASSERT_NE(usual.console.find(kPictureWriteError), std::string::npos) << usual.console;
  const std::string table = readBytes(dir.path() / "output.txt");
  ASSERT_FALSE(table.empty());

  const std::string example = readText(dataDir() / "tables" / "example.dat");
  matrix(example);
  fs::create_directory(dir.path() / "sub");
  writeText(dir.path() / "sub" / "m.dat", zeros);
  writeText(dir.path() / fs::u8path("caf\xC3\xA9 m.dat"), zeros);
  const std::string whole = (dir.path() / "sub" / "m.dat").u8string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--input", "sub/m.dat", "--picture"},
        std::vector<std::string>{"--picture", "-i", "caf\xC3\xA9 m.dat", "ignored.dat"},
        std::vector<std::string>{"-i", whole, "--picture"}}) {
    SCOPED_TRACE(args[1]);
    fs::remove(dir.path() / "output.txt");
    const RunResult r = run(args);
    EXPECT_EQ(r.status, usual.status);
    EXPECT_EQ(r.console, usual.console);
    EXPECT_EQ(r.errors, "");
    EXPECT_TRUE(readBytes(dir.path() / "output.txt") == table) << "another table";
    EXPECT_EQ(readText(dir.path() / "filematr.dat"), example);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "sub"),
                            fs::directory_iterator()),
              1);
  }
}

// Every message that names the matrix file names FILE, as the check names
// files: each byte that is no printable ASCII as \xNN, a backslash doubled.
TEST_F(Run, InputIsNamedInItsMessagesAsTheCheckNamesFiles) {
  fs::create_directory(dir.path() / "folder.dat");
  struct Case {
    std::string file;
    const char* text;  // nullptr: no such file
    std::string message;
    bool tableMade;
  };
  for (const Case& c : {
           Case{"missing.dat", nullptr, "missing.dat: open file error\n", false},
           Case{"folder.dat", nullptr, "folder.dat: open file error\n", false},
           Case{"new\nline.dat", nullptr, "new\\x0Aline.dat: open file error\n", false},
           Case{"back\\slash.dat", nullptr, "back\\\\slash.dat: open file error\n",
                false},
           // The order, the diagonal, a column outside 0..n: each way a load
           // gives its read data error.
           Case{"word.dat", "x\n", "word.dat: read data error\n", true},
           Case{"caf\xC3\xA9.dat", "3\n4 5 x\n", "caf\\xC3\\xA9.dat: read data error\n",
                true},
           Case{"column.dat", "3\n4 5 6\n0 0 1 2\n-1 1\n-2 9\n",
                "column.dat: read data error\n", true},
           // Memory names no file.
           Case{"huge.dat", "4294967295\n", "mem_alloc_err\n", true},
       }) {
    SCOPED_TRACE(c.message);
    if (c.text != nullptr) writeText(dir.path() / fs::u8path(c.file), c.text);
    writeText(dir.path() / "output.txt", "an earlier table\n");
    const RunResult r = run({"--input", c.file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, c.message)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(readText(dir.path() / "output.txt"),
              c.tableMade ? "" : "an earlier table\n");
  }
}

// FILE that is "output.txt" under any name is refused as "filematr.dat" is;
// with --picture, FILE that is "output.png" as the picture refuses it. Both
// before either file changes. (Symbolic links: fault_test_posix.cpp, and
// input_e2e.sh under Wine.)
TEST_F(Run, InputThatIsTheTableOrThePictureIsRefusedBeforeEitherChanges) {
  const auto tableStamp = writeEarlier(dir.path() / "output.txt", "an earlier table\n");
  const auto pictureStamp = writeEarlier(dir.path() / "output.png", "an earlier picture");
  fs::create_hard_link(dir.path() / "output.txt", dir.path() / "table.dat");
  fs::create_hard_link(dir.path() / "output.png", dir.path() / "picture.dat");
  fs::create_directory(dir.path() / "sub");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  for (const Case& c : {
           Case{{"--input", "output.txt"}, kTableOpenError},
           Case{{"--input", "table.dat"}, kTableOpenError},
           Case{{"-i", "sub/../output.txt", "--picture"}, kTableOpenError},
           Case{{"--picture", "--input", "output.png"}, kPictureWriteError},
           Case{{"--picture", "-i", "picture.dat"}, kPictureWriteError},
           Case{{"--picture", "-i", "./sub/../output.png"}, kPictureWriteError},
       }) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, c.message)) << r.console;
    EXPECT_EQ(r.console.find("results are"), std::string::npos);
    EXPECT_EQ(readBytes(dir.path() / "output.txt"), "an earlier table\n");
    EXPECT_EQ(fs::last_write_time(dir.path() / "output.txt"), tableStamp);
    EXPECT_EQ(readBytes(dir.path() / "output.png"), "an earlier picture");
    EXPECT_EQ(fs::last_write_time(dir.path() / "output.png"), pictureStamp);
  }
  // Without --picture "output.png" is not written: it is read as any file,
  // and a picture is no matrix.
  const RunResult r = run({"-i", "picture.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, "picture.dat: read data error\n")) << r.console;
  EXPECT_EQ(readBytes(dir.path() / "output.png"), "an earlier picture");
}

// The spellings that name "output.txt" or "output.png" where the file system
// takes them so (Windows: any case, a trailing dot, backslashes) are refused
// there as the files themselves are; where they name other files, as here on
// Linux, those are looked for and not found. The file system's own identity
// of the two names says which is due.
TEST_F(Run, InputSpelledAsTheTableOrThePictureIsRefusedWhereItIsThatFile) {
  writeEarlier(dir.path() / "output.txt", "an earlier table\n");
  writeEarlier(dir.path() / "output.png", "an earlier picture");
  fs::create_directory(dir.path() / "sub");
  const auto before = filesIn(dir.path());
  struct Case {
    const char* file;
    const char* shown;  // as its open error names it
    const char* target;
    const char* refusal;
  };
  for (const Case& c : {
           Case{"OUTPUT.TXT", "OUTPUT.TXT", "output.txt", kTableOpenError},
           Case{"output.txt.", "output.txt.", "output.txt", kTableOpenError},
           Case{".\\output.txt", ".\\\\output.txt", "output.txt", kTableOpenError},
           Case{"sub\\..\\Output.Txt", "sub\\\\..\\\\Output.Txt", "output.txt",
                kTableOpenError},
           Case{"Output.PNG", "Output.PNG", "output.png", kPictureWriteError},
           Case{"sub\\..\\output.png.", "sub\\\\..\\\\output.png.", "output.png",
                kPictureWriteError},
       }) {
    SCOPED_TRACE(c.file);
    const fs::path alias = dir.path() / c.file;
    const bool same = fs::exists(alias) && fs::equivalent(alias, dir.path() / c.target);
    const RunResult r = run({"--picture", "-i", c.file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(startsWith(r.console, same
                                          ? std::string(c.refusal)
                                          : std::string(c.shown) + ": open file error\n"))
        << r.console;
    EXPECT_EQ(filesIn(dir.path()), before);
  }
}

// --input goes with a run only, once, and takes a name that the matrix's
// fileName holds whole: anything else is a command line the program does not
// take, and nothing is read or written.
TEST_F(Run, InputUsageErrorsTouchNoFile) {
  matrixFrom(dataDir() / "tables" / "example.dat");
  writeEarlier(dir.path() / "output.txt", "an earlier table\n");
  writeEarlier(dir.path() / "output.png", "an earlier picture");
  writeEarlier(dir.path() / "other.dat", "3\n");
  const auto before = filesIn(dir.path());
  const std::string longest(511, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string refused;
  };
  for (const Case& c : {
           Case{{"--input"}, "--input takes a file: --input FILE"},
           Case{{"--picture", "-i"}, "--input takes a file: --input FILE"},
           Case{{"--check", "--input"}, "--input takes a file: --input FILE"},
           Case{{"--input", ""}, "--input takes a file: --input FILE"},
           Case{{"--input", "other.dat", "--input", "other.dat"}, "--input goes once"},
           Case{{"-i", "other.dat", "--picture", "-i", "filematr.dat"},
                "--input goes once"},
           Case{{"--check", "--input", "other.dat"},
                "--input goes with no --check or --convert"},
           Case{{"-i", "other.dat", "--check", "--picture"},
                "--input goes with no --check or --convert"},
           Case{{"--convert", "-i", "other.dat", "filematr.dat", "out.mtx"},
                "--input goes with no --check or --convert"},
           Case{{"--input", longest + "x"}, "--input takes a name of at most 511 bytes"},
           Case{{"--input", "sub/" + longest},
                "--input takes a name of at most 511 bytes"},
       }) {
    SCOPED_TRACE(c.args.back().substr(0, 20) + " " + c.args.front());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.console, "tritable: " + c.refused + "\n" + kTryHelp);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(filesIn(dir.path()), before);
  }
  // The longest name is taken: no such file.
  const RunResult r = run({"--input", longest});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, longest + ": open file error\n")) << r.console;
  // After "--", "--input" is a file.
  EXPECT_TRUE(startsWith(run({"--check", "--", "--input"}).console, "--input: error: "));
}

TEST_F(Run, DirectoryNamedLikeTheMatrixFileIsNoMatrixFile) {
  fs::create_directory(dir.path() / "filematr.dat");
  writeText(dir.path() / "output.txt", "an earlier table\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, kMatrixOpenError)) << r.console;
  EXPECT_EQ(readText(dir.path() / "output.txt"), "an earlier table\n");
}

// Each file of these folders is named after its defect; the program stops on
// it with the folder's message and status 1, and leaves an empty table.
class Refused : public Run, public testing::WithParamInterface<fs::path> {};

TEST_P(Refused, StopsWithStatusOneAndAnEmptyTable) {
  matrixFrom(GetParam());
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(startsWith(r.console, refusalOfFixture(GetParam()))) << r.console;
  EXPECT_EQ(r.console.find("results are"), std::string::npos);
  ASSERT_TRUE(fs::exists(dir.path() / "output.txt"));
  EXPECT_EQ(fs::file_size(dir.path() / "output.txt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Refused,
                         testing::ValuesIn(fixtureFiles({"mem_alloc_err",
                                                         "read_data_error"})),
                         [](const auto& info) { return fixtureName(info.param); });

TEST_F(Run, FatalStopWritesNoPictureAndLeavesAnEarlierOneAsItWas) {
  const fs::path picture = dir.path() / "output.png";
  for (const char* file : {"", "3\n4 5\n", "536870911\n"}) {
    SCOPED_TRACE(std::string("filematr.dat: ") + (*file ? file : "none"));
    fs::remove(dir.path() / "filematr.dat");
    if (*file) matrix(file);
    fs::remove(picture);
    RunResult r = run({"--picture"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console.find("picture is"), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists(picture));

    const auto stamp = writeEarlier(picture, "an earlier picture");
    r = run({"--picture"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readBytes(picture), "an earlier picture");
    EXPECT_EQ(fs::last_write_time(picture), stamp);
  }
}

TEST_F(Run, PictureThatCannotBeWrittenEndsTheRunBeforeTheViewer) {
  // Here "output.png" is a directory; a full disk is a fault test.
  matrixFrom(dataDir() / "tables" / "stored_zeros.dat");
  fs::create_directory(dir.path() / "output.png");
  const RunResult r = run({"--picture"});
  EXPECT_EQ(r.status, 1);
  const std::string reports = readText(dataDir() / "tables" / "stored_zeros.console");
  EXPECT_TRUE(startsWith(r.console, reports + kPictureWriteError)) << r.console;
  EXPECT_EQ(r.console.find("results are"), std::string::npos);
  EXPECT_EQ(r.console.find("process notepad not created"), std::string::npos);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(readText(dir.path() / "output.txt"),
            platformExponents(readText(dataDir() / "tables" / "stored_zeros.table")));
}

TEST_F(Run, PictureThatIsTheMatrixFileOrTheTableUnderAnotherNameIsRefused) {
  const std::string original = readText(dataDir() / "tables" / "example.dat");
  const std::string table =
      platformExponents(readText(dataDir() / "tables" / "example.table"));
  for (const char* target : {"filematr.dat", "output.txt"}) {
    SCOPED_TRACE(target);
    fs::remove(dir.path() / "output.png");
    matrix(original);
    writeText(dir.path() / "output.txt", "an earlier table\n");
    fs::create_hard_link(dir.path() / target, dir.path() / "output.png");
    const RunResult r = run({"--picture"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(kPictureWriteError), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find("picture is"), std::string::npos);
    EXPECT_EQ(readText(dir.path() / "filematr.dat"), original);
    EXPECT_EQ(readText(dir.path() / "output.txt"), table);
  }
}

}  // namespace
