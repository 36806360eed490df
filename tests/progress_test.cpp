#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "matrix/lower_matrix.h"
#include "platform/progress.h"
#include "report/write_table.h"
#include "support/fatal_stop_throw.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/terminal_screen.h"
#include "support/texts.h"
#include "work/work_plan.h"

namespace {

// What a terminal was given, the progress line and the console's lines in
// the order they came, and the window titles it was asked for.
struct Screen {
  std::string shown;
  std::vector<std::string> titles;  // "" where the title was given back
  unsigned width = 80;
  bool broken = false;  // takes no more text
};

class FakeConsole final : public StatusConsole {
 public:
  explicit FakeConsole(Screen& screen) : screen_(screen) {}
  unsigned width() override { return screen_.width; }
  bool write(std::string_view text) override {
    if (screen_.broken) return false;
    screen_.shown += text;
    return true;
  }
  void showTitle(const std::string& text) override { screen_.titles.push_back(text); }
  void restoreTitle() override { screen_.titles.push_back(""); }

 private:
  Screen& screen_;
};

// The console's lines, kept until they are flushed, as a console's buffer
// keeps them, or until each line's end, as the C library keeps standard
// output on a terminal; then given to the same terminal.
class ConsoleLines final : public std::streambuf {
 public:
  explicit ConsoleLines(Screen& screen, bool byLine = false)
      : screen_(screen), byLine_(byLine) {}

 private:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) held_ += traits_type::to_char_type(c);
    if (byLine_ && c == '\n') sync();
    return traits_type::not_eof(c);
  }
  int sync() override {
    screen_.shown += held_;
    held_.clear();
    return 0;
  }
  Screen& screen_;
  const bool byLine_;
  std::string held_;
};

struct Watched {
  explicit Watched(ProgressPlan plan = quick())
      : lines(&buffer), progress(std::make_unique<FakeConsole>(screen), lines, plan) {}
  static ProgressPlan quick() {
    ProgressPlan plan;
    plan.minBytes = 0;
    plan.delay = std::chrono::milliseconds(0);
    plan.interval = std::chrono::milliseconds(0);
    return plan;
  }
  Screen screen;
  ConsoleLines buffer{screen};
  std::ostream lines;
  Progress progress;
};

TEST(ProgressLine, SaysHowFarInTheUnitOfTheTotal) {
  struct Case {
    std::uint64_t done, total;
    const char* figures;
  };
  for (const Case& c :
       {Case{0, 1, "0 % (0 of 1 bytes)"}, Case{500, 900, "55 % (500 of 900 bytes)"},
        Case{1500, 2000, "75 % (1.5 of 2.0 kB)"},
        Case{56'300'000, 125'000'000, "45 % (56.3 of 125.0 MB)"},
        Case{5'625'000'000, 12'500'000'000, "45 % (5.6 of 12.5 GB)"},
        Case{999'999'999, 1'000'000'000, "99 % (1.0 of 1.0 GB)"},
        Case{3'000'000'000'000, 2'000'000'000'000, "100 % (2.0 of 2.0 TB)"}}) {
    EXPECT_EQ(progressLine("writing output.txt", c.done, c.total, 80),
              std::string("tritable: writing output.txt ") + c.figures);
  }
}

// Text in a terminal's last column would take the cursor to the next line,
// out of a carriage return's reach; a long name is cut at its start.
TEST(ProgressLine, FitsBeforeTheLastColumn) {
  const std::string name = "checking " + std::string(60, 'x') + "/matrix.dat";
  const std::string line = progressLine(name, 45, 100, 60);
  EXPECT_EQ(line.size(), 59u);
  EXPECT_EQ(line, "tritable: ..." + std::string(12, 'x') +
                      "/matrix.dat 45 % (45 of 100 bytes)");
  // Too narrow for the figures even: the line as far as it goes.
  EXPECT_EQ(progressLine(name, 45, 100, 20), "tritable: checking ");
  EXPECT_EQ(progressLine(name, 45, 100, 1), "");
}

TEST(Progress, ShowsHowFarAndGoesAtTheEndWithTheTitle) {
  Watched w;
  w.progress.start("writing output.txt", 12'500'000'000);
  EXPECT_EQ(screenOf(w.screen.shown),
            "tritable: writing output.txt 0 % (0.0 of 12.5 GB)");
  w.progress.advance(5'625'000'000);
  EXPECT_EQ(screenOf(w.screen.shown),
            "tritable: writing output.txt 45 % (5.6 of 12.5 GB)");
  w.progress.finish();
  EXPECT_EQ(screenOf(w.screen.shown), "");
  const std::vector<std::string> titles = {
      "tritable: writing output.txt 0 % (0.0 of 12.5 GB)",
      "tritable: writing output.txt 45 % (5.6 of 12.5 GB)", ""};
  EXPECT_EQ(w.screen.titles, titles);
  // Once over, nothing more.
  const std::string before = w.screen.shown;
  w.progress.advance(12'000'000'000);
  EXPECT_EQ(w.screen.shown, before);
}

// Work of no more bytes than the plan's least, or of a size not known
// beforehand (a pipe), shows nothing; nor does anything without a console.
TEST(Progress, ShowsNothingForShortWorkOrWithoutAConsole) {
  ProgressPlan plan;
  plan.minBytes = 1000;
  Watched w(plan);
  w.progress.start("reading filematr.dat", 1000);
  w.progress.advance(500);
  w.progress.start("reading filematr.dat", std::nullopt);
  w.progress.advance(5000);
  w.progress.finish();
  EXPECT_EQ(w.screen.shown, "");
  EXPECT_TRUE(w.screen.titles.empty());

  std::ostringstream lines;
  {
    Progress none(nullptr, lines, Watched::quick());
    none.start("reading filematr.dat", 5000);
    none.advance(2500);
    lines << "a line\n";
    EXPECT_EQ(lines.tie(), nullptr);
  }
  EXPECT_EQ(lines.str(), "a line\n");
}

// The console's lines come out whole, never after the progress line on its
// line: what they hold goes before the line is drawn, and the line goes
// before they write more; it comes back at the next update.
TEST(Progress, GivesWayToTheConsolesLines) {
  Watched w;
  w.lines << "/nA2,1 = 0.0 - error!!!!!!!!!!!!!!!!\n";
  w.progress.start("writing output.txt", 2000);
  EXPECT_EQ(screenOf(w.screen.shown),
            "/nA2,1 = 0.0 - error!!!!!!!!!!!!!!!!\n"
            "tritable: writing output.txt 0 % (0.0 of 2.0 kB)");
  w.lines << "/nD3,3 = 0.0 - error!!!!!!!!!!!!!!!!\n";
  w.lines.flush();
  EXPECT_EQ(screenOf(w.screen.shown),
            "/nA2,1 = 0.0 - error!!!!!!!!!!!!!!!!\n"
            "/nD3,3 = 0.0 - error!!!!!!!!!!!!!!!!\n");
  w.progress.advance(1000);
  EXPECT_EQ(screenOf(w.screen.shown),
            "/nA2,1 = 0.0 - error!!!!!!!!!!!!!!!!\n"
            "/nD3,3 = 0.0 - error!!!!!!!!!!!!!!!!\n"
            "tritable: writing output.txt 50 % (1.0 of 2.0 kB)");
  w.progress.finish();
  w.lines << "results are output.txt\n" << std::flush;
  EXPECT_EQ(screenOf(w.screen.shown),
            "/nA2,1 = 0.0 - error!!!!!!!!!!!!!!!!\n"
            "/nD3,3 = 0.0 - error!!!!!!!!!!!!!!!!\n"
            "results are output.txt\n");
  // The stream is as it was: tied to nothing.
  EXPECT_EQ(w.lines.tie(), nullptr);
  EXPECT_EQ(w.screen.titles.back(), "");
}

// At most one update in the plan's interval, however far the work goes;
// none before the stage has gone on for the plan's delay.
TEST(Progress, UpdatesNoMoreOftenThanThePlanSays) {
  ProgressPlan plan = Watched::quick();
  plan.interval = std::chrono::hours(1);
  Watched w(plan);
  w.progress.start("reading filematr.dat", 1'000'000);
  const std::string first = w.screen.shown;
  EXPECT_EQ(screenOf(first), "tritable: reading filematr.dat 0 % (0.0 of 1.0 MB)");
  for (std::uint64_t done = 0; done <= 1'000'000; done += 1000) w.progress.advance(done);
  EXPECT_EQ(w.screen.shown, first);
  EXPECT_EQ(w.screen.titles.size(), 1u);

  plan = Watched::quick();
  plan.delay = std::chrono::hours(1);
  Watched later(plan);
  later.progress.start("reading filematr.dat", 1'000'000);
  for (std::uint64_t done = 0; done <= 1'000'000; done += 1000)
    later.progress.advance(done);
  later.progress.finish();
  EXPECT_EQ(later.screen.shown, "");
  EXPECT_TRUE(later.screen.titles.empty());
}

// The line keeps to the console's width as it is when the line is drawn.
TEST(Progress, KeepsToTheConsolesWidth) {
  Watched w;
  w.screen.width = 40;
  const std::string name = "checking " + std::string(50, 'x') + ".dat";
  w.progress.start(name, 1000);
  EXPECT_EQ(screenOf(w.screen.shown), progressLine(name, 0, 1000, 40));
  EXPECT_EQ(screenOf(w.screen.shown).size(), 39u);
  w.progress.finish();
  w.screen.width = 60;
  w.progress.start(name, 1000);
  EXPECT_EQ(screenOf(w.screen.shown).size(), 59u);
}

// A terminal that takes no more text (it has gone) is not written again.
TEST(Progress, StopsAtAConsoleThatTakesNoMore) {
  Watched w;
  w.progress.start("reading filematr.dat", 1'000'000);
  w.screen.broken = true;
  w.progress.advance(500'000);
  w.screen.broken = false;
  const std::string before = w.screen.shown;
  w.progress.advance(900'000);
  w.progress.start("writing output.txt", 1'000'000);
  w.lines << "results are output.txt\n" << std::flush;
  EXPECT_EQ(w.screen.shown, before + "results are output.txt\n");
  EXPECT_EQ(w.lines.tie(), nullptr);
  EXPECT_EQ(w.screen.titles.back(), "");
}

// The console's lines go to `buffer` for the life of the object.
class ConsoleInto {
 public:
  explicit ConsoleInto(std::streambuf* buffer) : old_(std::cout.rdbuf(buffer)) {}
  ~ConsoleInto() { std::cout.rdbuf(old_); }
  ConsoleInto(const ConsoleInto&) = delete;
  ConsoleInto& operator=(const ConsoleInto&) = delete;

 private:
  std::streambuf* old_;
};

// The writer's total is the table's size for a file that means what it
// says, so that its last update says 100 % of the bytes written; the loader
// counts the file's bytes. The zero reports the writer prints between its
// updates come out whole, and the console at the end shows what it shows
// without the line.
TEST(Progress, OfTheLoadAndTheTableReachTheirTotals) {
  ScratchDir dir;
  fs::copy_file(dataDir() / "tables" / "stored_zeros.dat", kMatrixFileName);
  const std::string size = std::to_string(fs::file_size(kMatrixFileName));
  WorkPlan plan;
  plan.readBlock = 16;
  plan.tableFlush = 32;
  Screen screen;
  ConsoleLines buffer(screen, true);
  {
    const ConsoleInto console(&buffer);
    Progress progress(std::make_unique<FakeConsole>(screen), std::cout, Watched::quick());
    LowerMatrix ob(plan, &progress);
    ob.writeTable();
    std::cout << kResults << std::flush;
  }
  const std::string table = std::to_string(fs::file_size(kTableFileName));
  const std::string& shown = screen.shown;
  EXPECT_NE(shown.find("tritable: reading filematr.dat 100 % (" + size + " of " + size +
                       " bytes)"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("tritable: writing output.txt 100 % (" + table + " of " + table +
                       " bytes)"),
            std::string::npos)
      << shown;
  // Updated at each write of the table, between the zero reports.
  std::size_t updates = 0;
  for (std::size_t at = 0;
       (at = shown.find("writing output.txt", at)) != std::string::npos; ++at)
    ++updates;
  EXPECT_GE(updates, 5u) << shown;
  EXPECT_EQ(screenOf(shown),
            readText(dataDir() / "tables" / "stored_zeros.console") + kResults);
  EXPECT_EQ(std::cout.tie(), nullptr);
}

// The load of a file the run names says which, as the run's messages name it.
TEST(Progress, OfTheLoadNamesItsFileAsTheMessagesDo) {
  ScratchDir dir;
  const char name[] = "caf\xC3\xA9.dat";
  fs::copy_file(dataDir() / "tables" / "stored_zeros.dat", fs::u8path(name));
  const std::string size = std::to_string(fs::file_size(fs::u8path(name)));
  WorkPlan plan;
  plan.readBlock = 16;
  Screen screen;
  ConsoleLines buffer(screen, true);
  {
    const ConsoleInto console(&buffer);
    Progress progress(std::make_unique<FakeConsole>(screen), std::cout, Watched::quick());
    const LowerMatrix ob(plan, &progress, name);
  }
  EXPECT_NE(screen.shown.find("tritable: reading caf\\xC3\\xA9.dat 100 % (" + size +
                              " of " + size + " bytes)"),
            std::string::npos)
      << screen.shown;
}

}  // namespace
