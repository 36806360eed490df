// The check's own options, held to the check without them: --all shows what
// the "more" notes count, --ignore leaves out exactly its kinds, --format
// json says what the text says, and --tiny finds the values the stream
// library reads as tiny.
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/check_texts.h"
#include "support/files.h"
#include "support/findings_text.h"
#include "support/json_value.h"
#include "support/matrix_text.h"
#include "support/pair_outcome.h"
#include "support/paths.h"
#include "support/strings.h"
#include "support/texts.h"
#include "texts/printable.h"
#include "work/work_plan.h"

namespace {

struct Checked {
  int status = -1;
  std::string console;
};

Checked check(const std::vector<std::string>& names, const CheckOptions& options,
              FindingFormat format = FindingFormat::kText,
              const WorkPlan& plan = WorkPlan{}) {
  std::ostringstream out;
  Checked checked;
  checked.status = checkFiles(names, options, format, plan, out);
  checked.console = out.str();
  return checked;
}

CheckOptions allShown() {
  CheckOptions options;
  options.shown.all = true;
  return options;
}

CheckOptions ignoring(Kind kind) {
  CheckOptions options;
  options.shown.ignored[static_cast<std::size_t>(kind)] = true;
  return options;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The kind of a finding's line ("more" for a "more" note); empty for a
// summary or counts line.
std::string kindOf(const std::string& line) {
  static const std::regex finding(R"(.*: (error|warning|note): .* \[([a-z-]+)\]$)");
  std::smatch m;
  return std::regex_match(line, m, finding) ? m[2].str() : std::string();
}

// What the "more" notes of a check say: how many of each kind were not shown.
std::map<std::string, std::uint64_t> notShown(const std::string& console) {
  static const std::regex more(
      R"(.*: note: (\d+) more \[([a-z-]+)\] not shown \[more\]$)");
  std::map<std::string, std::uint64_t> counts;
  for (const std::string& line : linesOf(console)) {
    std::smatch m;
    if (std::regex_match(line, m, more)) counts[m[2].str()] = std::stoull(m[1].str());
  }
  return counts;
}

// The check's JSON, read back, is its text, for the same options.
void expectJsonIsText(const std::vector<std::string>& names, const CheckOptions& options,
                      const WorkPlan& plan = WorkPlan{}) {
  const Checked text = check(names, options, FindingFormat::kText, plan);
  const Checked json = check(names, options, FindingFormat::kJson, plan);
  EXPECT_EQ(json.status, text.status);
  try {
    EXPECT_EQ(textOfJson(json.console, options.tiny), text.console) << json.console;
  } catch (const JsonError& error) {
    ADD_FAILURE() << error.what() << "\n" << json.console;
  }
}

// Each fixture of the check's table, with every finding shown, with each kind
// it has left out in turn, and as JSON each way.
class CheckOptionsFixture : public testing::TestWithParam<fs::path> {};

TEST_P(CheckOptionsFixture, ShowAllIgnoreAndJsonHoldToThePlainCheck) {
  const std::string name = GetParam().filename().string();
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 16, 7)}) {
    SCOPED_TRACE("threads " + std::to_string(plan.threads));
    ScratchDir dir;
    writeText(name, readBytes(GetParam()));
    const Checked plain = check({name}, CheckOptions{}, FindingFormat::kText, plan);
    const std::vector<std::string> plainLines = linesOf(plain.console);
    const std::map<std::string, std::uint64_t> hidden = notShown(plain.console);

    // Every finding: those shown without --all, in their order, among the
    // rest; as many of each kind as were counted; no "more" note; the
    // summary and counts the same.
    const Checked all = check({name}, allShown(), FindingFormat::kText, plan);
    EXPECT_EQ(all.status, plain.status);
    EXPECT_EQ(all.console.find("[more]"), std::string::npos) << all.console;
    const std::vector<std::string> allLines = linesOf(all.console);
    std::size_t next = 0;
    std::map<std::string, std::uint64_t> shownAll, shownPlain;
    for (const std::string& line : allLines) {
      shownAll[kindOf(line)] += 1;
      while (next < plainLines.size() && kindOf(plainLines[next]) == "more") ++next;
      if (next < plainLines.size() && line == plainLines[next]) ++next;
    }
    EXPECT_EQ(next, plainLines.size()) << "the plain check's lines are not all there, in "
                                          "order:\n"
                                       << all.console;
    for (const std::string& line : plainLines) shownPlain[kindOf(line)] += 1;
    for (const auto& [kind, count] : shownAll) {
      if (kind.empty()) continue;
      EXPECT_EQ(count, shownPlain[kind] + (hidden.count(kind) ? hidden.at(kind) : 0))
          << kind;
    }

    // Each kind found left out: its lines and its note gone, the counts
    // less its findings, the summary as it was.
    for (const auto& [kindName, count] : shownPlain) {
      if (kindName.empty() || kindName == "more") continue;
      SCOPED_TRACE("--ignore " + kindName);
      Kind kind = Kind::kOpen;
      ASSERT_TRUE(kindNamed(kindName, kind));
      const std::uint64_t found =
          count + (hidden.count(kindName) ? hidden.at(kindName) : 0);
      const Checked ignored = check({name}, ignoring(kind), FindingFormat::kText, plan);
      std::string expected;
      std::uint64_t errors = 0, warnings = 0;
      const std::regex counts(R"(.*: (\d+) errors?, (\d+) warnings?$)");
      for (const std::string& line : plainLines) {
        std::smatch m;
        if (kindOf(line) == kindName ||
            line.find(" more [" + kindName + "] not shown") != std::string::npos)
          continue;
        if (std::regex_match(line, m, counts)) {
          errors = std::stoull(m[1].str());
          warnings = std::stoull(m[2].str());
          (severityOf(kind) == Severity::kError ? errors : warnings) -=
              severityOf(kind) == Severity::kNote ? 0 : found;
          expected += name + ": " + textCounts(errors, warnings) + "\n";
          continue;
        }
        expected += line + "\n";
      }
      EXPECT_EQ(ignored.console, expected);
      EXPECT_EQ(ignored.status, errors + warnings > 0 ? 1 : 0);
      expectJsonIsText({name}, ignoring(kind), plan);
    }

    expectJsonIsText({name}, CheckOptions{}, plan);
    expectJsonIsText({name}, allShown(), plan);
  }
  // With --picture: the picture, or the note that there is none.
  ScratchDir dir;
  writeText(name, readBytes(GetParam()));
  CheckOptions picture;
  picture.picture = true;
  expectJsonIsText({name}, picture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckOptionsFixture,
                         testing::ValuesIn(fixtureFiles({"check"}, ".dat")),
                         [](const auto& info) { return info.param.stem().string(); });

// With every finding shown, thousands of them come in file order, each at its
// place, however the reading cuts the file into batches: as many as the file
// holds, on the diagonal and off it.
TEST(CheckAll, ShowsEveryZeroAtItsPlaceInFileOrder) {
  const unsigned n = 3000;
  MatrixText matrix(n);
  for (unsigned i = 1; i <= n; ++i) {
    matrix.diagonal(i, i % 3 == 0 ? "0" : "2.5");
    for (unsigned j = 1; j < i && j < 4; ++j) matrix.pair(i, j == 2 ? "0.0" : "1.5", j);
  }
  const std::string text = matrix.text();
  // Each zero's finding, from the tokens of the text: the order, the
  // diagonal, the row starts, then the pairs, row by row.
  std::string expected;
  std::uint64_t line = 1, lineStart = 0, token = 0, found = 0;
  unsigned row = 2, inRow = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == ' ' || text[at] == '\n') {
      if (text[at] == '\n') ++line, lineStart = at + 1;
      ++at;
      continue;
    }
    const std::size_t end = text.find_first_of(" \n", at);
    const std::string word = text.substr(at, end - at);
    const std::string place = "zeros.dat:" + std::to_string(line) + ":" +
                              std::to_string(at - lineStart + 1) + ": ";
    std::string cell;
    if (token >= 1 && token <= n && word == "0") {
      cell = std::to_string(token) + "," + std::to_string(token);
    } else if (token > 2 * n + 1 && (token - 2 * n) % 2 == 0) {
      if (word == "0.0") cell = std::to_string(row) + "," + std::to_string(inRow + 1);
      if (++inRow == std::min(row - 1, 3u)) ++row, inRow = 0;
    }
    if (!cell.empty()) {
      expected += place + "warning: the stored value of A(" + cell + ") is zero [zero]\n";
      ++found;
    }
    ++token;
    at = end;
  }
  ScratchDir dir;
  writeText("zeros.dat", text);
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 4096, 512)}) {
    SCOPED_TRACE("threads " + std::to_string(plan.threads));
    const Checked all = check({"zeros.dat"}, allShown(), FindingFormat::kText, plan);
    EXPECT_TRUE(startsWith(all.console, expected)) << all.console.substr(0, 2000);
    EXPECT_EQ(linesOf(all.console).size(), found + 2);
    EXPECT_TRUE(endsWith(
        all.console, "zeros.dat: 0 errors, " + std::to_string(found) + " warnings\n"));
    EXPECT_EQ(found, n / 3 + n - 2);
    // Past a batch of findings, so that they were printed as they came.
    EXPECT_GT(found, Findings::kBatch);
    expectJsonIsText({"zeros.dat"}, allShown(), plan);
  }
}

// A diagonal value written "0,5" reads as 0, a zero, until the next number
// fails in its word: the zero is taken back, also when it was the finding
// that filled a batch, which must not have been printed yet.
TEST(CheckAll, TakesBackWhatWasJudgedOfAWordThatFillsABatch) {
  const unsigned n = 1100;
  const auto last = static_cast<unsigned>(Findings::kBatch);
  MatrixText matrix(n);
  for (unsigned i = 1; i <= n; ++i)
    matrix.diagonal(i, i < last ? "0" : i == last ? "0,5" : "1");
  ScratchDir dir;
  writeText("words.dat", matrix.text());
  const Checked all = check({"words.dat"}, allShown());
  const std::string cell = "A(" + std::to_string(last) + "," + std::to_string(last) + ")";
  EXPECT_EQ(all.console.find(cell), std::string::npos) << cell;
  std::size_t zeros = 0;
  for (const std::string& line : linesOf(all.console))
    if (endsWith(line, "[zero]")) ++zeros;
  EXPECT_EQ(zeros, last - 1);
  EXPECT_NE(all.console.find("[decimal-comma]"), std::string::npos);
  EXPECT_TRUE(endsWith(all.console,
                       "words.dat: 1 error, " + std::to_string(last - 1) + " warnings\n"))
      << all.console.substr(all.console.size() - 300);
}

// A value is tiny when the stream library reads it as 0 < |v| <= T: each such
// value, on the diagonal and off it, gets its warning at its place with its
// text as written, and the summary counts them; the other findings stay.
TEST(CheckTiny, FindsEachValueOfAtMostTInSizeAsWritten) {
  const double tiny = 1e-15;
  const std::string text =
      "4\n1.1e-17 -1e-15 6.0 +.5e-20\n0 0 1 3 5\n1.0000000000000002e-15 1\n-3e-16 1\n"
      "1e-400 2\n0 1\n2.5e-16 3\n";
  // The cells of the values: the diagonal, then the pairs.
  const std::vector<std::pair<int, int>> cells = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {2, 1},
                                                  {3, 1}, {3, 2}, {4, 1}, {4, 3}};
  std::istringstream words(text);
  words.imbue(std::locale::classic());
  std::string word, expected;
  std::uint64_t tinies = 0;
  std::size_t from = 0;
  for (int k = 0; words >> word; ++k) {
    const std::size_t at = text.find(word, from);
    from = at + word.size();
    // The values: the diagonal's, and the first of each pair.
    const bool diagonal = k >= 1 && k <= 4;
    const bool pairValue = k >= 10 && (k - 10) % 2 == 0;
    if (!diagonal && !pairValue) continue;
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (v == 0.0 || std::fabs(v) > tiny) continue;
    const auto cell = cells[diagonal ? k - 1 : 4 + (k - 10) / 2];
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    std::string sentence = textTiny(cell.first, cell.second, tiny);
    sentence.replace(sentence.find(kFoundMark), 1, "'" + word + "'");
    expected +=
        "t.dat:" + std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1) +
        ":" + std::to_string(at - lineStart + 1) + ": warning: " + sentence + " [tiny]\n";
    ++tinies;
  }
  ASSERT_EQ(tinies, 5u);
  ScratchDir dir;
  writeText("t.dat", text);
  CheckOptions options;
  options.tiny = tiny;
  for (const WorkPlan& plan : {WorkPlan{}, pairPlan(3, 16, 7)}) {
    const Checked plain = check({"t.dat"}, CheckOptions{}, FindingFormat::kText, plan);
    const Checked got = check({"t.dat"}, options, FindingFormat::kText, plan);
    std::string tinyLines, otherLines;
    for (const std::string& line : linesOf(got.console))
      (kindOf(line) == "tiny" ? tinyLines : otherLines) += line + "\n";
    EXPECT_EQ(tinyLines, expected);
    // The rest as without the option, the summary counting the tiny values.
    const std::size_t summary = plain.console.find("t.dat: order ");
    const std::size_t summaryEnd = plain.console.find('\n', summary);
    EXPECT_EQ(otherLines, replaced(plain.console.substr(0, summaryEnd) +
                                       ", 5 tiny values (at most 1e-15)" +
                                       plain.console.substr(summaryEnd),
                                   " 3 warnings\n", " 8 warnings\n"));
    expectJsonIsText({"t.dat"}, options, plan);
  }
}

// Among thousands of pairs read in batches on threads, where the reader's
// fast path takes nearly all of them, every tiny value is found, as on one
// thread.
TEST(CheckTiny, FindsEveryTinyValueInBatchesOnThreads) {
  const unsigned n = 400;
  MatrixText matrix(n);
  std::uint64_t planted = 0;
  for (unsigned i = 2; i <= n; ++i) {
    for (unsigned j = 1; j < i; j += 3) {
      const unsigned k = i * 7 + j;
      const bool tiny = k % 89 == 0;
      planted += tiny ? 1 : 0;
      matrix.pair(i,
                  tiny         ? (k % 2 == 0 ? "-4e-13" : "1e-12")
                  : k % 5 == 0 ? "1e-11"
                               : "2.5",
                  j);
    }
  }
  ScratchDir dir;
  writeText("big.dat", matrix.text());
  CheckOptions options = allShown();
  options.tiny = 1e-12;
  const Checked one = check({"big.dat"}, options);
  std::uint64_t found = 0;
  for (const std::string& line : linesOf(one.console))
    found += kindOf(line) == "tiny" ? 1 : 0;
  EXPECT_EQ(found, planted);
  EXPECT_GT(planted, 100u);
  EXPECT_NE(
      one.console.find(", " + std::to_string(planted) + " tiny values (at most 1e-12)\n"),
      std::string::npos)
      << one.console;
  for (const WorkPlan& plan : {pairPlan(3, 4096, 512), pairPlan(4, 1 << 16, 1 << 12)})
    EXPECT_EQ(check({"big.dat"}, options, FindingFormat::kText, plan).console,
              one.console);
}

// Whatever a name or a file holds, the document reads back: quotes,
// backslashes, control characters, UTF-8 as it is, and bytes that are not
// UTF-8 as U+FFFD.
TEST(CheckJson, EscapesWhatJsonCannotHoldAsItIs) {
  const std::pair<std::string, std::string> strings[] = {
      {"plain.dat", "plain.dat"},
      {"q\"uo\\te\x01\x1f\x7f\n.dat", "q\"uo\\te\x01\x1f\x7f\n.dat"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xff\xC3(", "\xEF\xBF\xBD\xEF\xBF\xBD("},
      // Overlong, a surrogate, past U+10FFFF, cut short.
      {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82", std::string(11, '?')},
  };
  for (const auto& [bytes, read] : strings) {
    SCOPED_TRACE(printable(bytes));
    const JsonValue value = parseJson(jsonString(bytes));
    if (read == std::string(11, '?')) {
      // Each byte that begins no sequence is one U+FFFD.
      EXPECT_EQ(value.text, replaced(std::string(11, '?'), "?", "\xEF\xBF\xBD"));
    } else {
      EXPECT_EQ(value.text, read);
    }
  }
  // A name no file has, and text where a number is due that JSON must
  // escape: the document says what the text says.
  ScratchDir dir;
  writeText("odd.dat", "2\n1.5 \"},\\x\n0 0 0\n");
  expectJsonIsText({"odd.dat", "q\"uo\\te\x01.dat", "odd.dat"}, CheckOptions{});
}

}  // namespace
