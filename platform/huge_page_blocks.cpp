#include "platform/huge_page_blocks.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vornel::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The user's part starts this far into its block: a pointer this far past a huge-page
// boundary is the only kind Owns must look up, which ordinary allocations rarely are.
constexpr std::size_t kUserOffset = HugePageBlocks::kUserOffset;

std::size_t RoundUpToHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

HugePageBlocks::Block HugePageBlocks::Map(std::size_t bytes) {
#if defined(__linux__)
  if (bytes > (std::size_t{1} << 46)) return {};
  const std::size_t size = RoundUpToHugePages(bytes + kUserOffset);
  // Mapped with a huge page of slack, then trimmed to a huge-page boundary at both ends.
  void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return {};
  auto* start = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
  if (head != 0) ::munmap(start, head);
  const std::size_t tail = kHugePage - head;
  if (tail != 0) ::munmap(start + head + size, tail);
  char* base = start + head;
#if defined(MADV_HUGEPAGE)
  // Only the huge pages the request fills: a huge page that the request only starts would
  // hold up to 2 MiB nobody asked for as soon as its first byte is written.
  const std::size_t filled = (bytes + kUserOffset) / kHugePage * kHugePage;
  if (filled != 0) ::madvise(base, filled, MADV_HUGEPAGE);
#endif
  return {base, size};
#else
  (void)bytes;
  return {};
#endif
}

void HugePageBlocks::Unmap(const Block& block) {
#if defined(__linux__)
  if (block.base != nullptr) ::munmap(block.base, block.size);
#endif
}

char* HugePageBlocks::UserPointer(const Block& block) {
  return block.base + kUserOffset;
}

void* HugePageBlocks::Allocate(std::size_t bytes) {
  if (bytes < kMinimumBytes) return nullptr;
  std::lock_guard lock(mutex_);
  for (Block& slot : inUse_) {
    if (slot.base == nullptr) {
      slot = Map(bytes);
      return slot.base != nullptr ? UserPointer(slot) : nullptr;
    }
  }
  return nullptr;
}

bool HugePageBlocks::Owns(const void* p) const {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  if (address % kHugePage != kUserOffset) return false;
  std::lock_guard lock(mutex_);
  for (const Block& block : inUse_) {
    if (block.base != nullptr && UserPointer(block) == p) return true;
  }
  return false;
}

void HugePageBlocks::Free(void* p) {
  std::lock_guard lock(mutex_);
  for (Block& block : inUse_) {
    if (block.base != nullptr && UserPointer(block) == p) {
      Unmap(block);
      block = {};
      return;
    }
  }
}

std::size_t HugePageBlocks::MappedBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t total = 0;
  for (const Block& block : inUse_) total += block.size;
  return total;
}

}  // namespace vornel::platform
