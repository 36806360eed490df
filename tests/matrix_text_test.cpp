// The builder the tests write their matrices with: what each fault makes of
// the text, since a fault that did nothing would leave its tests testing a
// clean file.
#include "support/matrix_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MatrixText example() {
  return MatrixText(3)
      .diagonal("4.0")
      .diagonal(3, "6.0")
      .entry(2, 2, "5.0")
      .entry(2, 1, "-1.0")
      .pair(3, "-2.0", 2);
}

TEST(MatrixText, WritesEachSectionOnALineAndEachFaultAsAsked) {
  const std::string head = "3\n4.0 5.0 6.0\n0 0 1 2\n";
  const struct {
    const char* what;
    std::string text, expected;
  } cases[] = {
      {"clean", example().text(), head + "-1.0 1\n-2.0 2\n"},
      {"rows given out of order",
       MatrixText(3).pair(3, "2", 1).pair(2, "1", 1).pair(3, "3", 2).text(),
       "3\n1 1 1\n0 0 1 3\n1 1\n2 1\n3 2\n"},
      {"cut after a pair", example().cutAfterPairs(1).text(), head + "-1.0 1\n"},
      {"a half pair", example().cutInHalfPair(1).text(), head + "-1.0 1\n-2.0"},
      {"row starts that lie", example().rowStart(1, 1).entryCount(7).text(),
       "3\n4.0 5.0 6.0\n0 1 1 7\n-1.0 1\n-2.0 2\n"},
      {"a word for a column", example().word(3, "x").text(), head + "-1.0 1\n-2.0 x\n"},
      {"spacing", example().lineEnd("\r\n").spaceAfter(1, "\t").text(),
       "3\r\n4.0 5.0 6.0\r\n0 0 1 2\r\n-1.0 1\t-2.0 2\r\n"},
      {"text after a cut", example().cutAfterPairs(1).trailing("z").text(),
       head + "-1.0 1\nz"},
      {"the pairs alone", example().orderAndPairs(), "3 -1.0 1\n-2.0 2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

}  // namespace
