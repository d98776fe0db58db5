#include "common/grow_for_overwrite.h"

#include <gtest/gtest.h>

#include <string>

namespace vornel {
namespace {

// The string ends exactly as long as asked, whether the buffer grows a little, a lot or not
// at all, and what it held before stays.
TEST(GrowForOverwriteTest, MakesTheStringExactlyAsLongAsAsked) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{20}, std::size_t{40}, std::size_t{41},
                                 std::size_t{100}, std::size_t{5000}}) {
    std::string s = "held";
    s.reserve(30);
    GrowForOverwrite(s, size < 4 ? 4 : size);
    EXPECT_EQ(s.size(), size < 4 ? 4 : size);
    EXPECT_EQ(s.substr(0, 4), "held");
  }
}

}  // namespace
}  // namespace vornel
