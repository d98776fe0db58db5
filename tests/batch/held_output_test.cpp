#include "batch/held_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornel::batch {
namespace {

// Whatever the sizes of the pieces, the bytes come out once each and in order; small pieces
// are gathered into fewer writes, and nothing is written before the held part is exceeded.
TEST(HeldOutputTest, WritesEveryPieceInOrderGatheringSmallOnes) {
  std::vector<std::string> writes;
  HeldOutput output([&](std::string_view bytes) { writes.emplace_back(bytes); }, 10);
  std::string expected;
  const auto add = [&](std::string piece) {
    expected += piece;
    output.Add(std::move(piece));
  };
  add("held");
  EXPECT_TRUE(writes.empty());
  add("-over the held part-");
  EXPECT_EQ(writes.size(), 1u);
  for (int i = 0; i < 1000; ++i) add(std::string(1000, static_cast<char>('a' + i % 26)));
  add(std::string(100 << 10, 'L'));  // large: the gathered pieces go first, then it
  add("tail");
  output.Finish();
  std::string written;
  for (const std::string& w : writes) written += w;
  EXPECT_EQ(written, expected);
  EXPECT_LT(writes.size(), 10u);
}

}  // namespace
}  // namespace vornel::batch
