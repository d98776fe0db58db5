#include "platform/huge_page_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vornel::platform {
namespace {

TEST(HugePageBlocksTest, LargeBlocksAreUsableOwnedAndGivenBack) {
  HugePageBlocks blocks;
  constexpr std::size_t kSizes[] = {HugePageBlocks::kMinimumBytes, 3 << 20, (8 << 20) + 5};
  std::vector<char*> taken;
  for (const std::size_t size : kSizes) {
    auto* block = static_cast<char*>(blocks.Allocate(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    std::memset(block, 0x5A, size);  // every byte asked for is writable
    EXPECT_EQ(block[size - 1], 0x5A);
    EXPECT_TRUE(blocks.Owns(block));
    EXPECT_FALSE(blocks.Owns(block + 1));
    taken.push_back(block);
  }
  EXPECT_GE(blocks.MappedBytes(), std::size_t{(1 << 20) + (3 << 20) + (8 << 20)});
  for (char* block : taken) blocks.Free(block);
  for (char* block : taken) EXPECT_FALSE(blocks.Owns(block));
  blocks.ReleaseSpares();
  EXPECT_EQ(blocks.MappedBytes(), 0u);
}

// A freed block serves the next request it fits without a new mapping (its memory is ready);
// a request that fits no kept block gives them all back first, so the memory held never
// grows past what was in use at once.
TEST(HugePageBlocksTest, FreedBlocksServeLaterRequestsOfTheirSize) {
  HugePageBlocks blocks;
  auto* first = static_cast<char*>(blocks.Allocate(3 << 20));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0x11, 3 << 20);
  const std::size_t mapped = blocks.MappedBytes();
  blocks.Free(first);
  EXPECT_FALSE(blocks.Owns(first));
  EXPECT_EQ(blocks.MappedBytes(), mapped);  // kept

  auto* again = static_cast<char*>(blocks.Allocate((3 << 20) - 100));
  EXPECT_EQ(again, first);
  EXPECT_TRUE(blocks.Owns(again));
  std::memset(again, 0x22, (3 << 20) - 100);
  EXPECT_EQ(blocks.MappedBytes(), mapped);
  blocks.Free(again);

  // Larger than the kept block, or far smaller: a new block, the kept one given back.
  for (const std::size_t size : {std::size_t{9} << 20, std::size_t{1} << 20}) {
    auto* other = static_cast<char*>(blocks.Allocate(size));
    ASSERT_NE(other, nullptr) << size;
    std::memset(other, 0x33, size);
    EXPECT_LE(blocks.MappedBytes(), size + (4 << 20)) << size;
    blocks.Free(other);
    blocks.ReleaseSpares();
  }
  EXPECT_EQ(blocks.MappedBytes(), 0u);
}

TEST(HugePageBlocksTest, SmallRequestsAndForeignPointersAreLeftToMalloc) {
  HugePageBlocks blocks;
  EXPECT_EQ(blocks.Allocate(HugePageBlocks::kMinimumBytes - 1), nullptr);
  const std::unique_ptr<char, decltype(&std::free)> foreign(
      static_cast<char*>(std::malloc(2 << 20)), &std::free);
  EXPECT_FALSE(blocks.Owns(foreign.get()));
  blocks.Free(foreign.get());  // not one of ours: left alone, freed by its owner
  EXPECT_EQ(blocks.MappedBytes(), 0u);
}

TEST(HugePageBlocksTest, RefusesOnceEverySlotIsTakenAndServesAgainAfterAFree) {
  HugePageBlocks blocks;
  std::vector<void*> taken;
  while (void* block = blocks.Allocate(HugePageBlocks::kMinimumBytes)) {
    taken.push_back(block);
    ASSERT_LT(taken.size(), 1000u);
  }
  EXPECT_GT(taken.size(), 8u);
  blocks.Free(taken.back());
  taken.back() = blocks.Allocate(HugePageBlocks::kMinimumBytes);
  EXPECT_NE(taken.back(), nullptr);
  for (void* block : taken) blocks.Free(block);
  blocks.ReleaseSpares();
  EXPECT_EQ(blocks.MappedBytes(), 0u);
}

}  // namespace
}  // namespace vornel::platform
