#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace util {

// Sorts items stably by an unsigned key of keyBytes bytes, key(item), one
// byte at a time from the lowest: time linear in the number of items, for
// the long lists of glyph ids the encoders order. Short lists are left to
// std::stable_sort.
template <class T, class Key>
void radixSort(std::vector<T> &items, int keyBytes, Key &&key) {
  constexpr std::size_t shortList = 64;
  if (items.size() < shortList) {
    std::stable_sort(items.begin(), items.end(),
                     [&key](const T &a, const T &b) { return key(a) < key(b); });
    return;
  }
  std::vector<T> sorted(items.size());
  for (int byte = 0; byte < keyBytes; ++byte) {
    const int shift = 8 * byte;
    auto digit = [&key, shift](const T &item) {
      return std::size_t(std::uint64_t(key(item)) >> shift) & 0xFF;
    };
    std::array<std::size_t, 256> starts{};
    for (const T &item : items) ++starts[digit(item)];
    // A byte that is the same in all keys leaves the order as it is.
    if (starts[digit(items.front())] == items.size()) continue;
    std::size_t position = 0;
    for (std::size_t &start : starts) position += std::exchange(start, position);
    for (T &item : items) sorted[starts[digit(item)]++] = std::move(item);
    items.swap(sorted);
  }
}

}  // namespace util
