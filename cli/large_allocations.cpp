// The program's allocation functions: large buffers (the texts being converted) are mapped
// in huge pages, everything else comes from malloc. See HugePageBlocks for why. Left out
// under the sanitizers, which track allocations themselves.

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "platform/huge_page_blocks.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

// Never destroyed: blocks may be freed by destructors that run after any static's.
vornel::platform::HugePageBlocks& Blocks() {
  static auto* blocks = new vornel::platform::HugePageBlocks;
  return *blocks;
}

void* AllocateOrNull(std::size_t bytes) noexcept {
  if (bytes >= vornel::platform::HugePageBlocks::kMinimumBytes) {
    if (void* block = Blocks().Allocate(bytes)) return block;
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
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
  if (p == nullptr) return;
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
