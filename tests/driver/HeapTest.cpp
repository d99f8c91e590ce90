#include "driver/Heap.h"
#include "util/Sanitizers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags line of the mapping that holds address, from /proc/self/smaps;
// empty when it is not found.
std::string mappingFlags(const void *address) {
  const auto target = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t low, high;
    char dash;
    std::istringstream range(line);
    const bool mapping = line.find(':') > line.find(' ');  // not a "Name: value" line
    if (mapping && range >> std::hex >> low >> dash >> high && dash == '-') {
      inside = low <= target && target < high;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// Blocks that a plain allocator would map on their own come from the reserve,
// which carries the huge page advice; the allocator goes on working across it.
TEST(Heap, LargeBlocksComeFromTheAdvisedReserve) {
#if defined(__GLIBC__) && !defined(LIGREX_ADDRESS_SANITIZER) && !defined(LIGREX_THREAD_SANITIZER)
  // A kernel built without transparent huge pages refuses the advice.
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  ASSERT_TRUE(prepareHeap());
#else
  GTEST_SKIP() << "the heap is prepared only with glibc and without sanitizers";
#endif
  for (std::size_t size : {std::size_t(1) << 20, std::size_t(5) << 20, std::size_t(300) << 10}) {
    auto *block = static_cast<unsigned char *>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, size);
    // Where the block starts depends on what the test process allocated
    // before, which may leave free room in front of the reserve; its end
    // lies in the reserve.
    EXPECT_NE(mappingFlags(block + size - 1).find(" hg"), std::string::npos) << size;
    EXPECT_EQ(block[size / 2], 0xA5);
    std::free(block);
  }
}

}  // namespace
