#include "driver/Heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "util/Sanitizers.h"

#if defined(LIGREX_ADDRESS_SANITIZER) || defined(LIGREX_THREAD_SANITIZER)
#define LIGREX_SANITIZED_HEAP
#endif

#include <sys/resource.h>

#if defined(__GLIBC__) && !defined(LIGREX_SANITIZED_HEAP)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GLIBC__) && !defined(LIGREX_SANITIZED_HEAP) && defined(MADV_HUGEPAGE)

namespace {

constexpr std::uintptr_t pageSize = 4096;
constexpr std::uintptr_t hugePageSize = std::uintptr_t(2) << 20;
// The largest mmap threshold glibc accepts; blocks below it come from the heap.
constexpr int largestHeapBlock = 32 << 20;
// What the reserve adds to the heap; below largestHeapBlock, so that it is
// taken from the heap too.
constexpr std::size_t reserveSize = std::size_t(30) << 20;

std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); }

}  // namespace

bool prepareHeap() {
  // A huge page is used only for a 2 MiB range whose first touch is a write
  // after the advice, so the reserve is laid out before the advice is given:
  // the break moves to one page short of a 2 MiB boundary, and one block the
  // size of the reserve grows the heap past it. The allocator writes the
  // block's header into that page and the header of the rest of the heap
  // after the block's end, in the last 2 MiB of the reserve, which is left
  // to small pages. Freeing the block gives the whole reserve back for use.
  if (::mallopt(M_MMAP_THRESHOLD, largestHeapBlock) != 1) return false;
  ::mallopt(M_TRIM_THRESHOLD, 2 * largestHeapBlock);
  const int defaultTopPad = 128 * 1024;
  ::mallopt(M_TOP_PAD, 0);
  bool advised = false;
  const std::uintptr_t start = programBreak();
  const std::uintptr_t beforeBoundary =
      (start + pageSize + hugePageSize - 1) / hugePageSize * hugePageSize - pageSize;
  if (::sbrk(std::intptr_t(beforeBoundary - start)) != reinterpret_cast<void *>(-1)) {
    // volatile, so that the compiler keeps the allocation it could see
    // freed unused.
    void *volatile reserve = std::malloc(reserveSize);
    const std::uintptr_t end = programBreak();
    const std::uintptr_t first = beforeBoundary + pageSize;
    const std::uintptr_t last = end / hugePageSize * hugePageSize - hugePageSize;
    if (reserve && end > beforeBoundary && last > first)
      advised = ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE) == 0;
    std::free(reserve);
  }
  ::mallopt(M_TOP_PAD, defaultTopPad);
  return advised;
}

#else

bool prepareHeap() { return false; }

#endif

void limitHeap() {
#if !defined(LIGREX_SANITIZED_HEAP)
  rlimit limit{};
  if (::getrlimit(RLIMIT_DATA, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= heapLimit) return;
  limit.rlim_cur = heapLimit;
  ::setrlimit(RLIMIT_DATA, &limit);
#endif
}
