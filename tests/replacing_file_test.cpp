#include "platform/replacing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"

namespace {

// Pieces written many to a call are the file, in order, whatever their sizes:
// empty ones, more to a call than one takes, more bytes than one takes, one
// larger than that alone.
TEST(ReplacingFile, WritesPiecesInOrderWhateverTheirSizes) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},
      {0},
      {0, 5, 0, 0, 7, 0},
      std::vector<std::size_t>(200, 3),
      std::vector<std::size_t>(40, 70000),
      {3u << 20, 1, 0, 1u << 20, 17},
  };
  for (const auto& sizes : cases) {
    SCOPED_TRACE(sizes.size());
    ScratchDir dir;
    std::vector<std::string> texts;
    std::string whole;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      texts.push_back(std::string(sizes[k], static_cast<char>('a' + k % 26)));
      whole += texts.back();
    }
    std::vector<ReplacingFile::Piece> pieces;
    for (const std::string& text : texts) pieces.push_back({text.data(), text.size()});
    ReplacingFile file;
    ASSERT_TRUE(file.create("out"));
    ASSERT_TRUE(file.write(pieces.data(), pieces.size()));
    ASSERT_TRUE(file.write("end", 3));
    ASSERT_TRUE(file.replace());
    EXPECT_TRUE(readBytes("out") == whole + "end");
  }
}

}  // namespace
