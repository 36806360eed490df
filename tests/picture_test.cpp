#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "matrix/lower_matrix.h"
#include "report/write_picture.h"
#include "support/files.h"
#include "support/matrix_text.h"
#include "support/paths.h"
#include "support/png_decode.h"
#include "work/work_crew.h"

namespace {

// What a cell shows, first to last in priority, and its colour.
enum Colour : std::uint8_t { kRed, kBlack, kGrey, kWhite, kLightGrey };
const std::array<std::uint8_t, 3> kRgb[] = {{0xE0, 0x00, 0x00},
                                            {0x00, 0x00, 0x00},
                                            {0x80, 0x80, 0x80},
                                            {0xFF, 0xFF, 0xFF},
                                            {0xE8, 0xE8, 0xE8}};
const char* const kColourName[] = {"red", "black", "grey", "white", "light grey"};

// The colour of every cell (i, j), i and j in 1..n, from the loaded arrays by
// the rules of the picture: what the cell holds, the first in priority.
std::vector<Colour> cellColours(const LowerMatrix& m) {
  const std::size_t n = m.n;
  std::vector<Colour> cell(n * n);
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= n; ++j)
      cell[(i - 1) * n + (j - 1)] = i == j  ? (m.diag[i] == 0.0 ? kRed : kGrey)
                                    : i > j ? kWhite
                                            : kLightGrey;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::int32_t k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
      if (m.offCol[k] == 0) continue;  // a pair the file did not hold
      Colour& c = cell[(i - 1) * n + (m.offCol[k] - 1)];
      c = std::min(c, m.offVal[k] == 0.0 ? kRed : kBlack);
    }
  }
  return cell;
}

// The image the picture must be, pixel by pixel: every cell a square of s
// pixels, s = floor(1024 / n), up to n = 1024; beyond, every pixel a block of
// b x b cells, b = ceil(n / 1024), taking the first colour of its cells.
// Where those squares are smaller than 7 pixels, every red one also gets a
// red ring, two pixels wide and two pixels away from it.
struct Expected {
  std::uint32_t side = 1;
  std::vector<Colour> pixels{kWhite};
};

// Over the finished image of squares of s pixels: for each red square, the
// pixels [x0, x1) x [y0, y1), every pixel with x0 - 4 <= x < x1 + 4 and
// y0 - 4 <= y < y1 + 4 that is not in x0 - 2 <= x < x1 + 2,
// y0 - 2 <= y < y1 + 2 turns red, where it is within the image.
void addRings(Expected& e, std::uint32_t s) {
  if (s >= 7) return;
  const std::vector<Colour> squares = e.pixels;
  const long side = e.side;
  for (long y0 = 0; y0 < side; y0 += s) {
    for (long x0 = 0; x0 < side; x0 += s) {
      if (squares[static_cast<std::size_t>(y0 * side + x0)] != kRed) continue;
      const long x1 = x0 + s, y1 = y0 + s;
      for (long y = std::max(y0 - 4, 0L); y < std::min(y1 + 4, side); ++y) {
        for (long x = std::max(x0 - 4, 0L); x < std::min(x1 + 4, side); ++x) {
          const bool inner = x0 - 2 <= x && x < x1 + 2 && y0 - 2 <= y && y < y1 + 2;
          if (!inner) e.pixels[static_cast<std::size_t>(y * side + x)] = kRed;
        }
      }
    }
  }
}

Expected expectedImage(const LowerMatrix& m) {
  const std::uint32_t n = m.n;
  Expected e;
  if (n == 0) return e;
  const std::vector<Colour> cell = cellColours(m);
  const std::uint32_t s = n <= 1024 ? 1024 / n : 1;
  const std::uint32_t b = n <= 1024 ? 1 : (n + 1023) / 1024;
  const std::uint32_t blocks = (n + b - 1) / b;
  e.side = blocks * s;
  e.pixels.assign(std::size_t{e.side} * e.side, kLightGrey);
  for (std::uint32_t y = 0; y < e.side; ++y) {
    for (std::uint32_t x = 0; x < e.side; ++x) {
      Colour first = kLightGrey;
      const std::uint32_t top = (y / s) * b, left = (x / s) * b;
      for (std::uint32_t i = top; i < std::min(top + b, n); ++i)
        for (std::uint32_t j = left; j < std::min(left + b, n); ++j)
          first = std::min(first, cell[std::size_t{i} * n + j]);
      e.pixels[std::size_t{y} * e.side + x] = first;
    }
  }
  addRings(e, s);
  return e;
}

// Every pixel of the decoded picture against the expected image.
void expectImage(const DecodedPng& png, const Expected& e) {
  ASSERT_EQ(png.error, "");
  ASSERT_EQ(png.width, e.side);
  ASSERT_EQ(png.height, e.side);
  int wrong = 0;
  for (std::uint32_t y = 0; y < e.side; ++y) {
    for (std::uint32_t x = 0; x < e.side; ++x) {
      const std::size_t k = std::size_t{y} * e.side + x;
      if (png.palette[png.pixels[k]] == kRgb[e.pixels[k]]) continue;
      if (++wrong <= 5)
        ADD_FAILURE() << "pixel x " << x << ", y " << y << " should be "
                      << kColourName[e.pixels[k]];
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the wrong colour";
}

// A cell the case is about, and the colour its pixel must have.
struct Spot {
  std::uint32_t row, column;
  Colour colour;
};

// The picture of a matrix file, made in-process with the given threads; its
// bytes too when `bytes` is given.
DecodedPng picture(const std::string& file, unsigned threads, Expected* expected,
                   std::uint32_t* order, std::string* bytes = nullptr) {
  WorkPlan plan;
  plan.threads = threads;
  plan.minPictureEntries = 0;
  ScratchDir dir;
  writeText("filematr.dat", file);
  {
    LowerMatrix ob(plan);
    EXPECT_TRUE(writePicture(ob, plan));
    *expected = expectedImage(ob);
    *order = ob.n;
  }
  const std::string made = readBytes("output.png");
  if (bytes != nullptr) *bytes = made;
  return decodePng(made);
}

// n = 3000 (blocks of 3 x 3 cells) with rows 301..303 stored in columns
// 1..300, all non-zero but one, and one zero diagonal value among non-zeros.
std::string zeroAmongNonZeros() {
  MatrixText matrix(3000);
  matrix.diagonal("2.0").diagonal(2000, "0.0");
  for (std::uint32_t i = 301; i <= 303; ++i)
    for (std::uint32_t j = 1; j <= 300; ++j)
      matrix.pair(i, i == 302 && j == 150 ? "0.0" : "1.0", j);
  return matrix.text();
}

// A matrix of order n with 1.0 on the diagonal and nothing else stored: the
// cells a case stores go on it.
MatrixText onesOnTheDiagonal(std::uint32_t n) {
  MatrixText matrix(n);
  matrix.diagonal("1.0");
  return matrix;
}

// n = 300 (cells of 3 pixels): a zero at A(200,108) in the middle of a
// square of non-zeros three cells wide, white beyond, so that its ring lies
// on black and on white, and the pixels between them are black. Its pixels
// are x = 321 to 323, and its ring's left side is across x = 320, where the
// program's bitmaps of a row change words.
std::string zeroInTheMiddle() {
  MatrixText matrix = onesOnTheDiagonal(300);
  for (std::uint32_t i = 199; i <= 201; ++i)
    for (std::uint32_t j = 107; j <= 109; ++j)
      matrix.entry(i, j, i == 200 && j == 108 ? "0.0" : "1.0");
  return matrix.text();
}

// A zero in each corner of the picture, so that each ring is cut by two of
// its edges; the top right one is a column above the diagonal.
std::function<std::string()> zeroInEachCorner(std::uint32_t n) {
  return [n] {
    return onesOnTheDiagonal(n)
        .entry(1, 1, "0")
        .entry(1, n, "0")
        .entry(n, 1, "0")
        .entry(n, n, "0")
        .text();
  };
}

// Zeros at A(100,50), a row of non-zeros and the last diagonal value: cells
// of 7 pixels (n = 146) show alone, cells of 6 (n = 147) get rings.
std::function<std::string()> zerosAtOrder(std::uint32_t n) {
  return [n] {
    return onesOnTheDiagonal(n)
        .entry(100, 49, "2.0")
        .entry(100, 50, "0.0")
        .entry(100, 51, "2.0")
        .entry(n, n, "0")
        .text();
  };
}

struct PictureCase {
  const char* name;
  std::function<std::string()> file;
  std::vector<Spot> spots;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

std::function<std::string()> text(const char* file) {
  return [file] { return std::string(file); };
}
std::function<std::string()> fixture(const fs::path& path) {
  return [path] { return readText(path); };
}

class Picture : public testing::TestWithParam<PictureCase> {};

TEST_P(Picture, EveryPixelHasTheColourOfWhatItsCellsHold) {
  const std::string file = GetParam().file();
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    Expected expected;
    std::uint32_t n = 0;
    const DecodedPng png = picture(file, threads, &expected, &n);
    expectImage(png, expected);
    if (png.pixels.empty()) continue;
    for (const Spot& spot : GetParam().spots) {
      // The pixel that shows the cell, with either geometry.
      const std::uint32_t b = n <= 1024 ? 1 : (n + 1023) / 1024;
      const std::uint32_t s = n <= 1024 ? 1024 / n : 1;
      const std::size_t x = (spot.column - 1) / b * s, y = (spot.row - 1) / b * s;
      EXPECT_EQ(png.palette[png.pixels[y * png.width + x]], kRgb[spot.colour])
          << "cell " << spot.row << "," << spot.column << " should be "
          << kColourName[spot.colour];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, Picture,
    testing::Values(
        PictureCase{"Order0", text("0\n0\n"), {}},
        PictureCase{"Order1", text("1\n2.5\n0 0\n"), {{1, 1, kGrey}}},
        PictureCase{"Order1ZeroOnTheDiagonal", text("1\n0.0\n0 0\n"), {{1, 1, kRed}}},
        PictureCase{"Order2", text("2\n1 2\n0 0 1\n-3.5 1\n"), {{2, 1, kBlack}}},
        PictureCase{"Order3",
                    text("3\n4.0 5.0 6.0\n0 0 1 2\n-1.0 1\n-2.0 2\n"),
                    {{3, 1, kWhite}, {1, 3, kLightGrey}}},
        PictureCase{"ZerosOnAndOffTheDiagonal",
                    fixture(dataDir() / "tables/stored_zeros.dat"),
                    {{2, 1, kRed}, {3, 2, kRed}, {2, 2, kRed}, {4, 3, kBlack}}},
        PictureCase{"Order1024", [] { return randomMatrix(1024, 0.01, true, 1); }, {}},
        PictureCase{"Order1025", [] { return randomMatrix(1025, 0.005, true, 2); }, {}},
        PictureCase{"Order2048", [] { return randomMatrix(2048, 0.002, true, 5); }, {}},
        PictureCase{"Order2049", [] { return randomMatrix(2049, 0.002, true, 3); }, {}},
        PictureCase{"Order3000", [] { return randomMatrix(3000, 0.001, false, 4); }, {}},
        PictureCase{"SingleZeroInsideABlockOfNonZeros",
                    zeroAmongNonZeros,
                    {{302, 150, kRed}, {302, 153, kBlack}, {2000, 2000, kRed}}},
        PictureCase{"ColumnAboveTheDiagonal",
                    text("5\n1 2 3 4 5\n0 0 3 4 4 4\n1.0 4\n0.0 5\n2.0 1\n7.0 3\n"),
                    {{2, 4, kBlack}, {2, 5, kRed}, {3, 3, kBlack}, {4, 5, kLightGrey}}},
        // Rows 3 and 4 claim three pairs the file does not hold (the last a
        // value without its column): they are not drawn.
        PictureCase{"ColumnZeroFromAShortFile",
                    text("4\n1 2 3 4\n0 0 1 2 4\n5.0 1\n7.0"),
                    {{2, 1, kBlack}, {3, 1, kWhite}, {4, 1, kWhite}}},
        PictureCase{"DuplicateColumnsInARow",
                    text("4\n1 2 3 4\n0 0 0 0 4\n5.0 1\n0.0 1\n0.0 2\n5.0 2\n"),
                    {{4, 1, kRed}, {4, 2, kRed}, {4, 3, kWhite}}},
        // Stored zeros where cells are smaller than 7 pixels, and their rings.
        PictureCase{"SingleZeroInTheMiddle", zeroInTheMiddle, {{200, 108, kRed}}},
        PictureCase{"ZeroInEachCorner", zeroInEachCorner(200), {{200, 1, kRed}}},
        PictureCase{
            "ZeroInEachCornerOfABlockPicture", zeroInEachCorner(3000), {{1, 3000, kRed}}},
        // n = 400, cells of 2 pixels: each ring crosses the space between
        // another zero and its ring; the last two zeros are side by side,
        // either side of x = 320.
        PictureCase{"ZerosWhoseRingsOverlap",
                    [] {
                      return onesOnTheDiagonal(400)
                          .entry(300, 157, "0")
                          .entry(302, 160, "0")
                          .entry(302, 161, "-0.0")
                          .entry(301, 158, "3.0")
                          .text();
                    },
                    {{300, 157, kRed}, {302, 161, kRed}}},
        // Its ring crosses the grey diagonal into the part above it.
        PictureCase{"ZeroOnTheDiagonal",
                    [] {
                      return onesOnTheDiagonal(500)
                          .entry(250, 250, "0.0")
                          .entry(251, 249, "4.0")
                          .text();
                    },
                    {{250, 250, kRed}, {249, 249, kGrey}}},
        PictureCase{"ZerosAtOrder146", zerosAtOrder(146), {{100, 50, kRed}}},
        PictureCase{"ZerosAtOrder147", zerosAtOrder(147), {{100, 50, kRed}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture in the README is the program's own of the bundled example.
TEST(PictureOfTheExample, IsTheOneInTheDocs) {
  Expected expected;
  std::uint32_t n = 0;
  const DecodedPng made =
      picture(readText(sourceDir() / "examples/filematr.dat"), 1, &expected, &n);
  const DecodedPng docs = decodePng(readBytes(sourceDir() / "docs/example.png"));
  expectImage(docs, expected);
  expectImage(made, expected);
}

// The ring of a lone zero at A(row, column), drawn by hand: R red, . white,
// a line of pixels a line, from 5 pixels above and left of the zero's first.
struct RingDrawing {
  std::uint32_t n, row, column;
  const char* pixels;
};

TEST(ZeroRing, IsTwoPixelsWideAndTwoPixelsAwayFromItsZero) {
  const RingDrawing drawings[] = {
      {300, 200, 100,  // cells of 3 x 3 pixels
       ".............\n"
       ".RRRRRRRRRRR.\n"
       ".RRRRRRRRRRR.\n"
       ".RR.......RR.\n"
       ".RR.......RR.\n"
       ".RR..RRR..RR.\n"
       ".RR..RRR..RR.\n"
       ".RR..RRR..RR.\n"
       ".RR.......RR.\n"
       ".RR.......RR.\n"
       ".RRRRRRRRRRR.\n"
       ".RRRRRRRRRRR.\n"
       ".............\n"},
      {2000, 1001, 401,  // blocks of 2 x 2 cells, a pixel each
       "...........\n"
       ".RRRRRRRRR.\n"
       ".RRRRRRRRR.\n"
       ".RR.....RR.\n"
       ".RR.....RR.\n"
       ".RR..R..RR.\n"
       ".RR.....RR.\n"
       ".RR.....RR.\n"
       ".RRRRRRRRR.\n"
       ".RRRRRRRRR.\n"
       "...........\n"}};
  for (const RingDrawing& d : drawings) {
    SCOPED_TRACE("n " + std::to_string(d.n));
    Expected expected;
    std::uint32_t n = 0;
    const DecodedPng png = picture(
        onesOnTheDiagonal(d.n).entry(d.row, d.column, "0.0").text(), 1, &expected, &n);
    ASSERT_EQ(png.error, "");
    const std::string pixels = d.pixels;
    const std::uint32_t b = (d.n + 1023) / 1024, s = d.n <= 1024 ? 1024 / d.n : 1;
    const std::uint32_t left = (d.column - 1) / b * s - 5, top = (d.row - 1) / b * s - 5;
    const std::uint32_t width = static_cast<std::uint32_t>(pixels.find('\n'));
    std::string drawn;
    for (std::uint32_t y = top; drawn.size() < pixels.size(); ++y) {
      for (std::uint32_t x = left; x < left + width; ++x) {
        const auto& rgb = png.palette[png.pixels[std::size_t{y} * png.width + x]];
        drawn += rgb == kRgb[kRed] ? 'R' : rgb == kRgb[kWhite] ? '.' : '?';
      }
      drawn += '\n';
    }
    EXPECT_EQ(drawn, pixels);
  }
}

// The README's second picture, order 2000 (a pixel for each block of 2 x 2
// cells): a band of 40 entries below the diagonal, entries scattered now and
// then further out, and five stored zeros, two in the band, one on the
// diagonal and two out among the scattered ones. Only the generator's raw
// numbers are used, which the standard fixes, so every platform makes the
// same file.
std::string bandWithZeros() {
  const std::uint32_t n = 2000;
  std::mt19937 random(2000);
  struct Stored {
    std::uint32_t row, column;
    const char* value;
  };
  std::vector<Stored> stored = {{700, 680, "0.0"},
                                {1200, 1200, "0.0"},
                                {1500, 300, "0.0"},
                                {1880, 1860, "-0.0"},
                                {400, 100, "0.0"}};
  for (std::uint32_t i = 2; i <= n; ++i) {
    for (std::uint32_t j = i > 40 ? i - 40 : 1; j < i; ++j)
      stored.push_back({i, j, "1.0"});
    for (std::uint32_t j = 1; j + 40 < i; ++j)
      if (random() % 2000 == 0) stored.push_back({i, j, "2.5"});
  }
  // A zero replaces the entry in its cell.
  std::stable_sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  stored.erase(std::unique(stored.begin(), stored.end(),
                           [](const Stored& a, const Stored& b) {
                             return a.row == b.row && a.column == b.column;
                           }),
               stored.end());
  MatrixText matrix = onesOnTheDiagonal(n);
  for (const Stored& s : stored) matrix.entry(s.row, s.column, s.value);
  return matrix.text();
}

// The README's picture of stored zeros with their rings is the program's own
// of bandWithZeros(). When it is not, the program's is left in the working
// directory as rings.png, to be copied to docs/.
TEST(PictureWithRings, IsTheOneInTheDocs) {
  Expected expected;
  std::uint32_t n = 0;
  std::string bytes;
  const DecodedPng made = picture(bandWithZeros(), 1, &expected, &n, &bytes);
  const DecodedPng docs = decodePng(readBytes(sourceDir() / "docs/rings.png"));
  expectImage(made, expected);
  expectImage(docs, expected);
  if (HasFailure()) {
    writeText("rings.png", bytes);
    ADD_FAILURE() << "the program's picture is " << (fs::current_path() / "rings.png");
  }
}

// The checks above are only as good as the decoder: a damaged picture, any
// byte of it changed or the file cut short, must not decode.
TEST(PictureDecoder, RefusesEveryDamagedByteAndACutFile) {
  ScratchDir dir;
  writeText("filematr.dat", "3\n4.0 5.0 6.0\n0 0 1 2\n-1.0 1\n0.0 2\n");
  {
    LowerMatrix ob{WorkPlan{}};
    ASSERT_TRUE(writePicture(ob, WorkPlan{}));
  }
  const std::string good = readBytes("output.png");
  ASSERT_EQ(decodePng(good).error, "");
  for (std::size_t k = 0; k < good.size(); ++k) {
    std::string bad = good;
    bad[k] = static_cast<char>(bad[k] ^ 0x10);
    EXPECT_NE(decodePng(bad).error, "") << "byte " << k << " changed";
  }
  EXPECT_NE(decodePng(good.substr(0, good.size() - 1)).error, "");
  EXPECT_NE(decodePng(good + '\0').error, "");
}

TEST(PictureFile, ReplacesAnExistingFileWhole) {
  ScratchDir dir;
  writeText("filematr.dat", "2\n1 2\n0 0 1\n-3.5 1\n");
  writeText("output.png", std::string(3 << 20, 'x'));
  {
    LowerMatrix ob{WorkPlan{}};
    EXPECT_TRUE(writePicture(ob, WorkPlan{}));
  }
  EXPECT_EQ(decodePng(readBytes("output.png")).error, "");
}

TEST(PictureFile, ThatCannotBeCreatedIsNotWritten) {
  ScratchDir dir;
  writeText("filematr.dat", "2\n1 2\n0 0 1\n-3.5 1\n");
  fs::create_directory("output.png");
  LowerMatrix ob{WorkPlan{}};
  EXPECT_FALSE(writePicture(ob, WorkPlan{}));
  EXPECT_TRUE(fs::is_directory("output.png"));
}

}  // namespace
