#pragma once

#include <cstddef>
#include <mutex>

namespace vornel::platform {

// Memory for the few large buffers a conversion holds (texts of megabytes), mapped in whole
// 2 MiB huge pages where the system grants them on request. Memory first touched page by
// page costs one fault per 4 KiB, which in a virtual machine takes longer than converting
// the page: a fresh 8 MB buffer costs about 2,000 faults, a huge-page buffer four. A few
// freed blocks of up to 6 MiB are kept for the next requests they fit, since a long input is
// converted piece after piece in buffers of the same sizes, and a fresh block, even in huge pages,
// costs the system the zeroing of every page; when a request fits none of them they all go back to
// the system before a new block is mapped, so the memory held never exceeds what was in use at once
// before. Thread-safe. Example: void* p = blocks.Allocate(8 << 20); ... blocks.Free(p);
class HugePageBlocks {
 public:
  // Requests below this go to the ordinary allocator.
  static constexpr std::size_t kMinimumBytes = std::size_t{1} << 20;
  // The smallest request of at least bytes whose block is all in huge pages: the huge pages a
  // request fills are huge, and its last one when filled at least half, the rest of its block
  // is in small pages.
  // Example: WholeHugePagesFor(1 << 20) == (2 << 20) - 64.
  static constexpr std::size_t WholeHugePagesFor(std::size_t bytes) {
    return RoundUpToHugePages(bytes + kUserOffset) - kUserOffset;
  }
  // How far into its block a request starts.
  static constexpr std::size_t kUserOffset = 64;
  static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  static constexpr std::size_t RoundUpToHugePages(std::size_t bytes) {
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  }

  HugePageBlocks() = default;
  HugePageBlocks(const HugePageBlocks&) = delete;
  HugePageBlocks& operator=(const HugePageBlocks&) = delete;

  // A block of at least bytes (>= kMinimumBytes), aligned to 64 bytes, or null when the
  // system has no memory or too many blocks are in use (the caller then uses the
  // ordinary allocator).
  void* Allocate(std::size_t bytes);
  // True when p came from Allocate and was not freed yet. Cheap for any other pointer.
  bool Owns(const void* p) const;
  // Frees a block from Allocate: it is kept for a later request or given back.
  void Free(void* p);
  // Gives the kept blocks back to the system.
  void ReleaseSpares();
  // Bytes mapped now, in use or kept (for tests).
  std::size_t MappedBytes() const;

 private:
  struct Block {
    char* base = nullptr;  // start of the mapping, 2 MiB aligned
    std::size_t size = 0;  // bytes mapped
  };
  static constexpr std::size_t kSlots = 64;
  static constexpr std::size_t kSpares = 4;

  static Block Map(std::size_t bytes);
  static void Unmap(const Block& block);
  static char* UserPointer(const Block& block);

  mutable std::mutex mutex_;
  void ReleaseSparesLocked();

  Block inUse_[kSlots] = {};
  Block spares_[kSpares] = {};
};

}  // namespace vornel::platform
