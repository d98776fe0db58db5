#include "replacement/key_start_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vornel::replacement {
namespace {

// Every place where a key occurs must pass the filter, whatever groups the keys share; the
// keys here are few and many, short and long, ASCII and not, over texts built from their own
// pieces so that they occur often, near block ends too.
TEST(KeyStartFilterTest, PassesEveryPlaceWhereAKeyOccurs) {
  std::mt19937 random(51);
  const std::vector<std::string> pieces = {"a",        "b",    "&", "\xE3\x81", "\x82",
                                           "\xEF\xBC", "\x90", "0", "\n",       "\xE4\xB8\x80"};
  const auto piecesOf = [&](std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += pieces[random() % pieces.size()];
    return s;
  };
  int checked = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> keys(1 + random() % (round % 3 == 0 ? 60 : 6));
    for (std::string& key : keys) key = piecesOf(1 + random() % 3).substr(0, 1 + random() % 5);
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    const KeyStartFilter filter(views);
    if (!filter.Usable()) GTEST_SKIP() << "no AVX2 on this processor";
    const std::string text = piecesOf(random() % 400);
    std::vector<std::uint32_t> masks(text.size() / KeyStartFilter::kBlockBytes + 1);
    const std::size_t from = random() % 40;
    const std::size_t blocks =
        filter.Masks(text.data(), text.size(), from, masks.data(), masks.size());
    if (blocks > 0) {
      ASSERT_LE(from + blocks * KeyStartFilter::kBlockBytes,
                KeyStartFilter::VectorEnd(text.size()));
    }
    for (std::size_t b = 0; b < blocks; ++b) {
      for (std::size_t i = 0; i < KeyStartFilter::kBlockBytes; ++i) {
        const std::size_t place = from + b * KeyStartFilter::kBlockBytes + i;
        for (const std::string& key : keys) {
          if (text.compare(place, key.size(), key) != 0) continue;
          ++checked;
          ASSERT_NE(masks[b] >> i & 1, 0u) << "round " << round << ", key at " << place;
        }
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace vornel::replacement
