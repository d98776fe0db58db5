// The program's allocation functions: large buffers (the texts being converted) are mapped
// in huge pages, the first 2 MiB of the dictionaries' tables come from one huge page,
// everything else comes from malloc. See HugePageBlocks for why. Left out under the
// sanitizers, which track allocations themselves.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "common/long_lived_allocations.h"
#include "platform/huge_page_blocks.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

// Never destroyed: blocks may be freed by destructors that run after any static's.
vornel::platform::HugePageBlocks& Blocks() {
  static auto* blocks = new vornel::platform::HugePageBlocks;
  return *blocks;
}

// In a virtual machine a page fault costs ten microseconds and more, so the thousand pages a
// large dictionary's tables fill cost more than converting megabytes. The heap is given
// memory in one call each time it grows instead: asking for a stretch of pages at once costs
// a tenth of faulting them in one by one. Only the heap's growth is given memory, at most one
// growth step (128 KiB) more than the program fills.
std::atomic<std::uintptr_t> heapReadyEnd{0};

void ReadyHeapGrowth() noexcept {
#if defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kPage = 4096;
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(kPage - 1);
  std::uintptr_t ready = heapReadyEnd.load(std::memory_order_relaxed);
  if (end <= ready) return;
  if (!heapReadyEnd.compare_exchange_strong(ready, end, std::memory_order_relaxed)) return;
  // The heap as it stood at the first look is left as it is: most of it is in use by then.
  if (ready != 0) {
    ::madvise(reinterpret_cast<void*>(ready), end - ready, MADV_POPULATE_WRITE);
  }
#endif
}

// The allocations made in a LongLivedAllocations scope (a run's dictionaries and their
// tables), handed out in order from one huge page and never reused, as they live until the
// process ends. In a virtual machine the first touch of a 4 KiB page cost about 12 us (3 us a
// KiB, a huge page 0.05 us a KiB), so that the 2 MB of a 5000-pair dictionary took 3 ms more
// in small pages. What the region cannot hold comes from malloc as usual; what is freed in it
// (a scope's temporaries) stays unused, at most the region's size.
class LongLivedRegion {
 public:
  void* Allocate(std::size_t bytes) noexcept {
    char* base = base_.load(std::memory_order_acquire);
    if (base == nullptr) {
      if (unavailable_.load(std::memory_order_relaxed)) return nullptr;
      base = static_cast<char*>(Blocks().Allocate(kBytes));
      if (base == nullptr) {
        unavailable_.store(true, std::memory_order_relaxed);
        return nullptr;
      }
      base_.store(base, std::memory_order_release);
    }
    // As malloc does, every block starts on 16 bytes, the alignment new promises.
    const std::size_t size = (std::max<std::size_t>(bytes, 1) + 15) & ~std::size_t{15};
    std::size_t used = used_.load(std::memory_order_relaxed);
    do {
      if (size > kBytes - used) return nullptr;
    } while (!used_.compare_exchange_weak(used, used + size, std::memory_order_relaxed));
    return base + used;
  }

  bool Owns(const void* p) const noexcept {
    const char* base = base_.load(std::memory_order_acquire);
    const auto* at = static_cast<const char*>(p);
    return base != nullptr && at >= base && at < base + kBytes;
  }

 private:
  static constexpr std::size_t kBytes = vornel::platform::HugePageBlocks::WholeHugePagesFor(
      vornel::platform::HugePageBlocks::kMinimumBytes);
  // Set by the one thread that loads the dictionaries; read by any thread that frees.
  std::atomic<char*> base_{nullptr};
  std::atomic<std::size_t> used_{0};
  std::atomic<bool> unavailable_{false};
};

// Initialized before any code runs (an allocation for it would come back here) and never
// destroyed in effect: nothing in it needs destroying.
constinit LongLivedRegion longLivedRegion;
LongLivedRegion& LongLived() {
  return longLivedRegion;
}

void* AllocateOrNull(std::size_t bytes) noexcept {
  if (bytes < vornel::platform::HugePageBlocks::kMinimumBytes &&
      vornel::LongLivedAllocations::Active()) {
    if (void* p = LongLived().Allocate(bytes)) return p;
  }
  if (bytes >= vornel::platform::HugePageBlocks::kMinimumBytes) {
    if (void* block = Blocks().Allocate(bytes)) return block;
  }
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  ReadyHeapGrowth();
  return p;
}

void* AllocateOrThrow(std::size_t bytes) {
  for (;;) {
    if (void* p = AllocateOrNull(bytes)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Release(void* p) noexcept {
  if (p == nullptr || LongLived().Owns(p)) return;
  if (Blocks().Owns(p)) {
    Blocks().Free(p);
  } else {
    std::free(p);
  }
}

// The small buffers of a conversion (a text's chunks while rules rewrite them) come from
// malloc's heap. Memory freed there stays with the heap instead of going back to the system
// at once, so that the next piece of a long input reuses it rather than faulting it in anew.
// The program's peak is unchanged: the memory was in use before.
const int keepFreedHeapMemory = mallopt(M_TRIM_THRESHOLD, 256 << 20);
// Every block below the huge-page blocks' size comes from the heap (a large dictionary's
// tables are blocks of a few hundred KiB, which malloc would otherwise map on their own), so
// that ReadyHeapGrowth sees all of them.
const int smallBlocksOnTheHeap =
    mallopt(M_MMAP_THRESHOLD, vornel::platform::HugePageBlocks::kMinimumBytes);

}  // namespace

void* operator new(std::size_t bytes) {
  return AllocateOrThrow(bytes);
}
void* operator new[](std::size_t bytes) {
  return AllocateOrThrow(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateOrNull(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateOrNull(bytes);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}

#endif
