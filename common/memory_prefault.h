#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vornel {

// Readies a large, freshly allocated and not yet written buffer for filling: its 2 MiB
// stretches may be backed by huge pages where the system grants them on request, and all its
// pages get memory now in one call instead of one page fault per page while the buffer is
// filled (thousands for a text of a few megabytes, and costly in a virtual machine). Only a
// hint: on a kernel without these requests, or for a small buffer, nothing happens, and the
// contents are untouched either way.
// Example: text.reserve(size); PrefaultForWriting(text.data(), text.capacity());
inline void PrefaultForWriting(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kWorthACall = std::size_t{1} << 20;
  constexpr std::uintptr_t kPage = 4096;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (bytes < kWorthACall) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const auto alignedInside = [&](std::uintptr_t alignment, std::uintptr_t& begin,
                                 std::uintptr_t& end) {
    begin = (start + alignment - 1) & ~(alignment - 1);
    end = (start + bytes) & ~(alignment - 1);
    return end > begin;
  };
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  // Only whole huge pages inside the buffer, so the process never holds more than it asked.
  if (alignedInside(kHugePage, begin, end)) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
  if (alignedInside(kPage, begin, end)) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

// Gives the memory of the whole pages in [data + usedBytes, data + capacityBytes) back to
// the system: for the unused end of a buffer whose content has shrunk for good, such as a
// string resized down to its first half. The pages read as zeros if touched again. Only a
// hint: small stretches, or a system without the request, keep their memory.
// Example: text.resize(half); ReleaseUnusedEnd(text.data(), half + 1, text.capacity());
inline void ReleaseUnusedEnd(void* data, std::size_t usedBytes, std::size_t capacityBytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  constexpr std::uintptr_t kPage = 4096;
  constexpr std::size_t kWorthACall = std::size_t{1} << 20;
  if (capacityBytes <= usedBytes || capacityBytes - usedBytes < kWorthACall) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + usedBytes + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (start + capacityBytes) & ~(kPage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
  (void)data;
  (void)usedBytes;
  (void)capacityBytes;
#endif
}

}  // namespace vornel
