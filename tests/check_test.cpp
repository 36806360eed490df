#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/file_check.h"
#include "matrix/load_rules.h"
#include "matrix/lower_matrix.h"
#include "platform/text_mode.h"
#include "report/picture.h"
#include "report/write_picture.h"
#include "support/capture_console.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "support/findings_text.h"
#include "support/matrix_text.h"
#include "support/pair_outcome.h"
#include "support/paths.h"
#include "support/recording_sink.h"
#include "support/refusals.h"
#include "support/strings.h"
#include "support/texts.h"
#include "work/work_plan.h"

namespace {

struct Checked {
  int status = -1;
  std::string console;
};

// `tritable --check` on the named files, in-process, in the working directory;
// with `picture`, `tritable --check --picture`.
Checked check(const std::vector<std::string>& names, const WorkPlan& plan = WorkPlan{},
              bool picture = false) {
  std::ostringstream out;
  Checked checked;
  checked.status = checkFiles(names, picture, plan, out);
  checked.console = out.str();
  return checked;
}

// Whether this platform's text ends at a Ctrl-Z, as the scanner sees it.
bool ctrlZEndsText() { return textLength("\x1a", 1) == 0; }

// Each NAME.dat in tests/data/check comes with the NAME.expect that its
// check must give: the place, severity and kind of every finding, in file
// order, then its summary.
class CheckFixture : public testing::TestWithParam<fs::path> {};

TEST_P(CheckFixture, GivesItsFindingsAndSummary) {
  const std::string text = readBytes(GetParam());
  const std::string expected =
      readText(fs::path(GetParam()).replace_extension(".expect"));
  const std::string name = GetParam().filename().string();
  // The same places whatever the line ends and the blanks: a CR before a line
  // feed, a lone CR or a tab for a space, a byte order mark before it all.
  const std::vector<std::pair<const char*, std::string>> forms = {
      {"as it is", text},
      {"CR LF", replaced(text, "\n", "\r\n")},
      {"lone CR for spaces", replaced(text, " ", "\r")},
      {"tabs for spaces", replaced(text, " ", "\t")},
      {"byte order mark", "\xEF\xBB\xBF" + text}};
  // Read one number at a time, and in batches on threads that cut the file
  // at every few bytes.
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 16, 7), pairPlan(2, 5, 1)}) {
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(form.first) + ", threads " + std::to_string(plan.threads));
      ScratchDir dir;
      writeText(name, form.second);
      const Checked got = check({name}, plan);
      EXPECT_EQ(reducedFindings(got.console, name), expected) << got.console;
      EXPECT_EQ(got.status, endsWith(expected, "0 errors, 0 warnings\n") ? 0 : 1);
    }
  }
  // With --picture, a file with errors gets a note instead of the picture,
  // and the status stays.
  ScratchDir dir;
  writeText(name, text);
  const std::size_t counts = expected.rfind('\n', expected.size() - 2) + 1;
  const bool errors = !startsWith(expected.substr(counts), "0 errors, ");
  const Checked got = check({name}, WorkPlan{}, true);
  EXPECT_EQ(reducedFindings(got.console, name),
            expected + (errors ? "note [picture]\n"
                               : "not about " + name + ": " + kPictureWritten))
      << got.console;
  EXPECT_EQ(got.status, check({name}).status);
  EXPECT_EQ(fs::exists(kPictureFileName), !errors);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckFixture,
                         testing::ValuesIn(fixtureFiles({"check"}, ".dat")),
                         [](const auto& info) { return info.param.stem().string(); });

// On Windows the text ends at the first Ctrl-Z, as for a run, and the check
// says where; elsewhere the byte is text, which no number holds.
TEST(CheckCtrlZ, EndsTheTextOnWindowsOnly) {
  struct Case {
    const char* what;
    std::string file;
    std::string windows, elsewhere;  // the findings, reduced
  };
  const std::string example = "3\n4 5 6\n0 0 1 2\n-1 1\n";
  const std::string summary =
      "order 3, 2 entries, 0 stored zeros, bandwidth 1, profile 2, 0 negative diagonal "
      "values\n";
  const Case cases[] = {
      {"after the last pair", example + "-2 2\n\x1a junk",
       "6:1: note [ctrl-z]\n" + summary + "0 errors, 0 warnings\n",
       "6:1: warning [trailing]\n" + summary + "0 errors, 1 warning\n"},
      {"among the pairs", example + "\x1a-2 2\n",
       "5:1: warning [missing-pairs]\n5:1: note [ctrl-z]\n"
       "order 3, 2 entries, 1 stored zero, bandwidth 1, profile 1, 0 negative diagonal "
       "values\n0 errors, 1 warning\n",
       "5:1: error [number]\n1 error, 0 warnings\n"},
      {"first", "\x1a" + example + "-2 2\n",
       "1:1: error [number]\n1:1: note [ctrl-z]\n1 error, 0 warnings\n",
       "1:1: error [number]\n1 error, 0 warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 8, 5)}) {
      ScratchDir dir;
      writeText("cut.dat", c.file);
      const Checked got = check({"cut.dat"}, plan);
      EXPECT_EQ(reducedFindings(got.console, "cut.dat"),
                ctrlZEndsText() ? c.windows : c.elsewhere)
          << got.console;
    }
  }
  // How many bytes the note says are not read.
  ScratchDir dir;
  writeText("cut.dat", example + "-2 2\n\x1a junk");
  const std::string note = ctrlZEndsText() ? "the 5 bytes after it are not read" : "";
  EXPECT_NE(check({"cut.dat"}).console.find(note), std::string::npos);
}

// A file of thousands of pairs, read in batches whose read-ahead reaches its
// end: where the reading stops before a Ctrl-Z, there is no note, as for the
// same file without it; where the Ctrl-Z ends the text among the pairs, the
// note is at its own place with the bytes after it counted.
TEST(CheckCtrlZ, NotedOnlyWhereTheReadingReachesIt) {
  MatrixText matrix(520);
  for (unsigned i = 2; i <= 520; ++i)
    for (unsigned j = 1; j < i; ++j) matrix.pair(i, std::to_string(j % 97) + ".25", j);
  // Pair 70,001's column does not read; the Ctrl-Z is the file's last byte.
  const std::string word =
      MatrixText(matrix).word(2 * 70000 + 1, "x").trailing("\x1a").text();
  // The text ends before pair 70,001 on Windows; elsewhere its value is due
  // there and does not read.
  const std::string cut = MatrixText(matrix).spaceAfter(2 * 70000 - 1, "\n\x1a").text();
  const std::size_t ctrlZ = cut.find('\x1a');
  for (const WorkPlan& plan :
       {WorkPlan{}, pairPlan(3, 4 << 20, 1 << 16), pairPlan(3, 1 << 16, 1 << 12)}) {
    SCOPED_TRACE("batch " + std::to_string(plan.readBatch) + ", threads " +
                 std::to_string(plan.threads));
    ScratchDir dir;
    writeText("word.dat", word);
    writeText("without.dat", word.substr(0, word.size() - 1));
    writeText("cut.dat", cut);
    writeText("ended.dat", cut.substr(0, ctrlZ));
    EXPECT_EQ(reducedFindings(check({"word.dat"}, plan).console, "word.dat"),
              reducedFindings(check({"without.dat"}, WorkPlan{}).console, "without.dat"));
    const std::string ended = reducedFindings(check({"ended.dat"}).console, "ended.dat");
    const std::size_t missing = ended.find(" warning [missing-pairs]\n");
    ASSERT_NE(missing, std::string::npos) << ended;
    const std::string place = ended.substr(0, missing);
    const Checked got = check({"cut.dat"}, plan);
    if (ctrlZEndsText()) {
      std::string noted = ended;
      noted.insert(missing + sizeof " warning [missing-pairs]\n" - 1,
                   place + " note [ctrl-z]\n");
      EXPECT_EQ(reducedFindings(got.console, "cut.dat"), noted) << got.console;
      EXPECT_NE(got.console.find("the " + std::to_string(cut.size() - ctrlZ - 1) +
                                 " bytes after it are not read"),
                std::string::npos)
          << got.console;
    } else {
      EXPECT_EQ(reducedFindings(got.console, "cut.dat"),
                place + " error [number]\n1 error, 0 warnings\n");
    }
  }
}

// Every file gives its findings and summary as alone, in the order given; a
// missing one is an error of its own and the others are still checked.
TEST(CheckFiles, EachInTurnAndAMissingOneAmongThem) {
  ScratchDir dir;
  const std::vector<std::string> names = {"clean.dat", "missing.dat",
                                          "columns_from_zero.dat"};
  for (const std::string& name : {names[0], names[2]})
    fs::copy_file(dataDir() / "check" / name, name);
  std::string alone;
  for (const std::string& name : names) alone += check({name}).console;
  const Checked all = check(names);
  EXPECT_EQ(all.console, alone);
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(reducedFindings(check({names[1]}).console, names[1]),
            "error [open]\n1 error, 0 warnings\n");
  fs::create_directory("folder.dat");
  EXPECT_EQ(reducedFindings(check({"folder.dat"}).console, "folder.dat"),
            "error [open]\n1 error, 0 warnings\n");
  // Only files without errors or warnings end with status 0.
  EXPECT_EQ(check({names[0], names[0]}).status, 0);
}

// What was found where a number was due is one line of plain text: bytes a
// terminal would act on, or not ASCII, as escapes, a backslash doubled, and
// no more than 20 bytes of it.
TEST(CheckTexts, ShowWhatWasFoundAsPlainText) {
  ScratchDir dir;
  writeText("odd.dat", "2\n1.5 \\a\x1b\xff\n0 0 0\n");
  writeText("long.dat", "1\n" + std::string(30, 'x') + "\n0 0\n");
  EXPECT_NE(check({"odd.dat"}).console.find("found '\\\\a\\x1B\\xFF'"), std::string::npos)
      << check({"odd.dat"}).console;
  EXPECT_NE(check({"long.dat"}).console.find("found '" + std::string(20, 'x') + "'..."),
            std::string::npos)
      << check({"long.dat"}).console;
}

// A file's name is shown as what was found is, so that no name can make a
// line that is not one of its findings, or reach the terminal as a command.
TEST(CheckTexts, ShowFileNamesAsPlainText) {
  ScratchDir dir;
  const std::pair<std::string, std::string> names[] = {
      {"x\ny.dat:1:1: error: forged [number]", "x\\x0Ay.dat:1:1: error: forged [number]"},
      {"a\x1b[31mred.dat", "a\\x1B[31mred.dat"},
      {"tab\tand\rreturn.dat", "tab\\x09and\\x0Dreturn.dat"},
      {"caf\xC3\xA9.dat", "caf\\xC3\\xA9.dat"},
      {"back\\slash.dat", "back\\\\slash.dat"}};
  for (const auto& [name, shown] : names) {
    SCOPED_TRACE(shown);
    // Where the system takes no such name, the file is missing, which is
    // shown under its name all the same.
    writeText(fs::u8path(name), "1\n0\n0 0\n");
    const std::string expected =
        fs::exists(fs::u8path(name))
            ? "2:1: warning [zero]\norder 1, 0 entries, 1 stored zero, bandwidth 0, "
              "profile 0, 0 negative diagonal values\n0 errors, 1 warning\n"
            : "error [open]\n1 error, 0 warnings\n";
    const std::string console = check({name}).console;
    EXPECT_EQ(reducedFindings(console, shown), expected) << console;
  }
}

// tritable --check --picture writes the picture that a run with --picture
// writes, byte for byte, and leaves "output.txt" alone.
TEST(CheckPicture, IsTheRunsPicture) {
  const std::vector<std::string> files = {
      "0\n0\n",
      readBytes(dataDir() / "tables/stored_zeros.dat"),
      readBytes(dataDir() / "check/columns_from_zero.dat"),
      readBytes(dataDir() / "check/row_starts_from_one.dat"),
      readBytes(dataDir() / "check/columns_out_of_order.dat"),
      randomMatrix(1024, 0.01, true, 1),
      randomMatrix(1025, 0.005, true, 2),
      randomMatrix(3000, 0.001, true, 4)};
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 64, 16)}) {
      SCOPED_TRACE("file " + std::to_string(f) + ", threads " +
                   std::to_string(plan.threads));
      ScratchDir dir;
      writeText(kMatrixFileName, files[f]);
      {
        LowerMatrix ob(WorkPlan::forThisMachine());
        ASSERT_TRUE(writePicture(ob, WorkPlan::forThisMachine()));
      }
      const std::string run = readBytes("output.png");
      ASSERT_FALSE(run.empty());
      fs::remove("output.png");
      fs::remove("output.txt");
      std::ostringstream out;
      checkFiles({kMatrixFileName}, true, plan, out);
      EXPECT_TRUE(endsWith(out.str(), std::string("\n") + kPictureWritten)) << out.str();
      EXPECT_TRUE(readBytes("output.png") == run) << "the pictures differ";
      EXPECT_FALSE(fs::exists("output.txt"));
    }
  }
}

// What a run makes of "filematr.dat": its refusal, or what the check's
// summary and picture must hold, found from the loaded arrays.
struct RunOutcome {
  std::string refusal;
  std::uint32_t n = 0;
  std::int64_t nnz = 0;
  std::uint64_t zeroReports = 0, bandwidth = 0, profile = 0, negatives = 0;
  std::vector<std::uint8_t> picture;
};

RunOutcome runOn() {
  RunOutcome run;
  try {
    LowerMatrix m(WorkPlan{});
    run.n = m.n;
    run.nnz = m.nnz;
    for (std::uint64_t i = 1; i <= m.n; ++i) {
      run.negatives += m.diag[i] < 0.0;
      std::uint64_t smallest = i;
      for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
        const auto j = static_cast<std::uint64_t>(m.offCol[k]);
        if (j >= 1 && j < i) smallest = std::min(smallest, j);
      }
      run.bandwidth = std::max(run.bandwidth, i - smallest);
      run.profile += i - smallest;
    }
    PictureGrid grid(m.n);
    classifyCells(m, grid, WorkPlan{});
    const std::size_t side = grid.shape().side;
    run.picture.assign(grid.pixels(), grid.pixels() + side * side);
    CaptureConsole console;
    m.writeTable();
    const std::string reports = console.text();
    run.zeroReports =
        static_cast<std::uint64_t>(std::count(reports.begin(), reports.end(), '\n'));
  } catch (const FatalStop& stop) {
    run.refusal = stop.message;
  }
  return run;
}

// The check holds to the run: an error exactly for the files a run refuses,
// the first of them saying which refusal; for the files it loads, the
// summary's numbers and the picture that the loaded matrix gives.
void expectCheckHoldsToRun(const std::string& text, const WorkPlan& plan) {
  ScratchDir dir;
  writeText(kMatrixFileName, text);
  const RunOutcome run = runOn();
  const FileReport report = checkFile(kMatrixFileName, plan, true);
  const Findings& findings = report.findings;
  ASSERT_EQ(findings.errors() > 0, !run.refusal.empty()) << run.refusal;
  if (!run.refusal.empty()) {
    std::vector<Finding> shown = findings.shown();
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Finding& a, const Finding& b) { return a.at < b.at; });
    const auto error = std::find_if(shown.begin(), shown.end(), [](const Finding& f) {
      return severityOf(f.kind) == Severity::kError;
    });
    ASSERT_NE(error, shown.end());
    EXPECT_EQ(refusalFor(error->kind), run.refusal) << kindName(error->kind);
    return;
  }
  EXPECT_EQ(report.n, run.n);
  EXPECT_EQ(report.entries, run.nnz);
  EXPECT_EQ(report.zeros, run.zeroReports);
  EXPECT_EQ(report.bandwidth, run.bandwidth);
  EXPECT_EQ(report.profile, run.profile);
  EXPECT_EQ(report.negatives, run.negatives);
  ASSERT_TRUE(report.picture);
  const std::size_t side = report.picture->shape().side;
  EXPECT_TRUE(std::equal(run.picture.begin(), run.picture.end(), report.picture->pixels(),
                         report.picture->pixels() + side * side))
      << "the check's picture is not the run's";
}

// Every fixture of the folders, and every input of the load_table fuzz corpus.
std::vector<fs::path> everyFixture() {
  std::vector<fs::path> files =
      fixtureFiles({"check", "mem_alloc_err", "read_data_error", "tables"}, ".dat");
  for (const fs::path& input : fixtureFiles({sourceDir() / "fuzz/corpus/load_table"}))
    files.push_back(input);
  return files;
}

class CheckAgainstRun : public testing::TestWithParam<fs::path> {};

TEST_P(CheckAgainstRun, ErrsExactlyWhereTheRunRefuses) {
  const std::string text = readBytes(GetParam());
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 16, 7)}) {
    SCOPED_TRACE("threads " + std::to_string(plan.threads));
    expectCheckHoldsToRun(text, plan);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckAgainstRun, testing::ValuesIn(everyFixture()),
                         [](const auto& info) { return fixtureName(info.param); });

// A sink beside the check is handed what the check reads, as a run loads it,
// until the check finds an error: a column past the order, which the walk
// hands over, or an entry count whose arrays a run refuses, after which the
// check reads on.
TEST(CheckBeside, IsHandedWhatTheCheckReadsUntilItFindsAnError) {
  MatrixText matrix(100);
  for (unsigned i = 2; i <= 100; ++i)
    for (unsigned j = 1; j < i; j += 1 + i % 3)
      matrix.pair(i, std::to_string(j) + ".5", j);
  const std::string clean = matrix.text();
  const std::string pastOrder = MatrixText(matrix).word(2 * 1000 + 1, "101").text();
  const std::string tooLarge = MatrixText(65537).entryCount(2147483647).text();
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 64, 7)}) {
    SCOPED_TRACE("threads " + std::to_string(plan.threads));
    ScratchDir dir;
    writeText(kMatrixFileName, clean);
    RecordingSink beside;
    EXPECT_EQ(checkFile(kMatrixFileName, plan, false, &beside).findings.errors(), 0u);
    const LowerMatrix m(WorkPlan{});
    EXPECT_TRUE(beside.inOrder);
    EXPECT_EQ(beside.parts.back(), 'e');
    ASSERT_EQ(beside.n, m.n);
    for (std::uint32_t i = 1; i <= m.n; ++i)
      EXPECT_EQ(beside.diagonalValues[i - 1].value, m.diag[i]);
    EXPECT_EQ(beside.rowStart,
              std::vector<std::int32_t>(m.rowStart, m.rowStart + m.n + 2));
    ASSERT_EQ(beside.pairNumbers.size(), 2 * std::size_t{m.nnz});
    for (std::uint32_t k = 0; k < m.nnz; ++k) {
      EXPECT_EQ(beside.pairNumbers[2 * k].value, m.offVal[k]);
      EXPECT_EQ(beside.pairNumbers[2 * k + 1].value, m.offCol[k]);
    }

    writeText(kMatrixFileName, pastOrder);
    beside = RecordingSink();
    EXPECT_EQ(checkFile(kMatrixFileName, plan, false, &beside)
                  .findings.countOf(Kind::kColumnRange),
              1u);
    EXPECT_TRUE(beside.inOrder);
    EXPECT_EQ(beside.parts.find('e'), std::string::npos) << beside.parts;
    EXPECT_LE(beside.pairNumbers.size(), 2 * 1000u);
    if (plan.threads == 1) {
      EXPECT_EQ(beside.pairNumbers.size(), 2 * 1000u);
    }

    writeText(kMatrixFileName, tooLarge);
    beside = RecordingSink();
    EXPECT_EQ(checkFile(kMatrixFileName, plan, false, &beside)
                  .findings.countOf(Kind::kTooLarge),
              1u);
    EXPECT_EQ(beside.parts, "o" + std::string(65537, 'd'));
  }
}

// Files too large to keep in the folder: an entry count whose arrays a run
// refuses (the check goes on), and a row start that is read again for its
// place from far into the file.
TEST(CheckGenerated, GiveTheirFindingsAndHoldToTheRun) {
  const std::string entries = MatrixText(65537).entryCount(2147483647).text();
  const std::string rows =
      MatrixText(100000).pair(100000, "5", 1).rowStart(69998, 1).text();
  const std::pair<std::string, std::string> cases[] = {
      {entries,
       "3:131075: error [too-large]\n4:1: warning [missing-pairs]\n"
       "1 error, 1 warning\n"},
      {rows, "3:139999: error [row-start]\n1 error, 0 warnings\n"}};
  for (const auto& c : cases) {
    for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 64, 7)}) {
      SCOPED_TRACE(c.second + "threads " + std::to_string(plan.threads));
      ScratchDir dir;
      writeText("big.dat", c.first);
      EXPECT_EQ(reducedFindings(check({"big.dat"}, plan).console, "big.dat"), c.second);
      expectCheckHoldsToRun(c.first, plan);
    }
  }
}

// After the last pair the check reads what a run reads, and the next token,
// whatever follows: a 20 GB tail, a hole on disk, takes it no longer than
// the run. (Only a bound far above the run's time: a tail read to its end
// takes seconds.)
TEST(CheckTail, TakesNoLongerThanTheRun) {
  ScratchDir dir;
  {
    std::ofstream file(kMatrixFileName, std::ios::binary);
    file << "0 0 x";
    file.seekp((std::streamoff{20} << 30) - 1);
    file.put('\0');
  }
  ASSERT_EQ(fs::file_size(kMatrixFileName), std::uintmax_t{20} << 30);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(runOn().refusal, "");
  const Clock::duration run = Clock::now() - start;
  const Checked got = check({kMatrixFileName}, WorkPlan::forThisMachine());
  const Clock::duration checked = Clock::now() - start - run;
  EXPECT_EQ(reducedFindings(got.console, kMatrixFileName),
            "1:5: warning [trailing]\norder 0, 0 entries, 0 stored zeros, bandwidth 0, "
            "profile 0, 0 negative diagonal values\n0 errors, 1 warning\n");
  EXPECT_LT(checked, 10 * run + std::chrono::seconds(2))
      << "the check took "
      << std::chrono::duration_cast<std::chrono::milliseconds>(checked).count()
      << " ms, the run "
      << std::chrono::duration_cast<std::chrono::milliseconds>(run).count() << " ms";
}

// Text after the last pair is looked for in the 1 MiB after it, so that an
// endless run of whitespace ends the check too.
TEST(CheckTail, IsLookedForInTheMiBAfterTheLastPair) {
  const std::string summary =
      "order 0, 0 entries, 0 stored zeros, bandwidth 0, profile 0, 0 negative diagonal "
      "values\n";
  const std::size_t reach = 1 << 20;
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 16, 7)}) {
    ScratchDir dir;
    writeText("within.dat", "0 0" + std::string(reach - 1, ' ') + "x");
    writeText("beyond.dat", "0 0" + std::string(reach, '\n') + "x");
    EXPECT_EQ(reducedFindings(check({"within.dat"}, plan).console, "within.dat"),
              "1:1048579: warning [trailing]\n" + summary + "0 errors, 1 warning\n");
    EXPECT_EQ(reducedFindings(check({"beyond.dat"}, plan).console, "beyond.dat"),
              summary + "0 errors, 0 warnings\n");
  }
}

}  // namespace
