#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "util/RadixSort.h"

namespace {

struct Item {
  std::uint32_t key = 0;
  int order = 0;  // where the item was before sorting

  bool operator==(const Item &) const = default;
};

}  // namespace

// Equal keys keep their order; lists of every length around the switch to
// std::stable_sort, with keys that differ in some bytes only, must come out
// as std::stable_sort orders them.
TEST(RadixSort, OrdersAsAStableSortDoes) {
  std::mt19937 random(5);
  for (std::uint32_t mask : {0xFFFFFFFFu, 0x00FF00FFu, 0x0000000Fu, 0xFF000000u, 0u}) {
    for (std::size_t size : {0, 1, 2, 63, 64, 65, 1000}) {
      std::vector<Item> items(size);
      for (std::size_t i = 0; i < size; ++i) items[i] = {std::uint32_t(random()) & mask, int(i)};
      std::vector<Item> expected = items;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const Item &a, const Item &b) { return a.key < b.key; });
      util::radixSort(items, 4, [](const Item &item) { return item.key; });
      ASSERT_EQ(items, expected) << "mask " << mask << ", size " << size;
    }
  }
}
