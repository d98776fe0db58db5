#include "platform/huge_page_blocks.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vornel::platform {
namespace {

constexpr std::size_t kHugePage = HugePageBlocks::kHugePageBytes;
// The user's part starts this far into its block: a pointer this far past a huge-page
// boundary is the only kind Owns must look up, which ordinary allocations rarely are.
constexpr std::size_t kUserOffset = HugePageBlocks::kUserOffset;
constexpr std::size_t kLargestSpare = std::size_t{6} << 20;

// Asks for huge pages over the part of the block at base that a request of bytes fills: its
// whole huge pages, and the last one when the request fills at least half of it.
void AdviseHugePages([[maybe_unused]] char* base, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A huge page that the request only starts holds memory nobody asked for as soon as its
  // first byte is written, at most 1 MiB of it here; in small pages each 4 KiB costs a fault
  // (in a virtual machine the 256 faults of a megabyte took 3 ms, a huge page 0.1 ms).
  const std::size_t filled = (bytes + kUserOffset + kHugePage / 2) / kHugePage * kHugePage;
  if (filled != 0) ::madvise(base, filled, MADV_HUGEPAGE);
#endif
}

}  // namespace

HugePageBlocks::Block HugePageBlocks::Map(std::size_t bytes) {
#if defined(__linux__)
  if (bytes > (std::size_t{1} << 46)) return {};
  const std::size_t size = HugePageBlocks::RoundUpToHugePages(bytes + kUserOffset);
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
  AdviseHugePages(base, bytes);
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
  if (bytes < kMinimumBytes || bytes > (std::size_t{1} << 46)) return nullptr;
  std::lock_guard lock(mutex_);
  Block* slot = nullptr;
  for (Block& candidate : inUse_) {
    if (candidate.base == nullptr) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) return nullptr;
  const std::size_t needed = HugePageBlocks::RoundUpToHugePages(bytes + kUserOffset);
  Block* fitting = nullptr;
  // A kept block at most twice the size needed: a larger one would hold memory that is
  // resident but not asked for.
  for (Block& spare : spares_) {
    if (spare.base != nullptr && spare.size >= needed && spare.size <= 2 * needed &&
        (fitting == nullptr || spare.size < fitting->size)) {
      fitting = &spare;
    }
  }
  if (fitting != nullptr) {
    *slot = *fitting;
    *fitting = {};
    AdviseHugePages(slot->base, bytes);
  } else {
    ReleaseSparesLocked();
    *slot = Map(bytes);
  }
  return slot->base != nullptr ? UserPointer(*slot) : nullptr;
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
      // Only blocks of the size of a piece of a long input: a whole text's block, kept,
      // would add to the peak of the buffers its conversion is still growing.
      Block* keep = nullptr;
      if (block.size <= kLargestSpare) {
        for (Block& spare : spares_) {
          if (spare.base == nullptr) keep = &spare;
        }
      }
      if (keep != nullptr) {
        *keep = block;
      } else {
        Unmap(block);
      }
      block = {};
      return;
    }
  }
}

void HugePageBlocks::ReleaseSpares() {
  std::lock_guard lock(mutex_);
  ReleaseSparesLocked();
}

void HugePageBlocks::ReleaseSparesLocked() {
  for (Block& spare : spares_) {
    Unmap(spare);
    spare = {};
  }
}

std::size_t HugePageBlocks::MappedBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t total = 0;
  for (const Block& block : inUse_) total += block.size;
  for (const Block& block : spares_) total += block.size;
  return total;
}

}  // namespace vornel::platform
