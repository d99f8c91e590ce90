#pragma once

#include <cstddef>
#include <vector>

#include "serializer/BlockGraphTable.h"
#include "serializer/TableBlock.h"
#include "util/CountedPointer.h"

// Where each run of consecutive items with equal keys starts, then the
// number of items: the ranges that a split keeps whole.
template <class Items, class Key>
std::vector<std::size_t> runStarts(const Items &items, Key &&key) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (i == 0 || key(items[i]) != key(items[i - 1])) starts.push_back(i);
  starts.push_back(items.size());
  return starts;
}

// A subtable reaches the tables it owns through 16-bit offsets. Appends the
// subtable of items 0 .. count-1, or, when no layout of it alone fits its
// offsets, what consecutive ranges of the items become, in order, each range
// estimated to stay within 64 KiB with all it owns. The estimate adds up the
// encoder's size functions:
// - `headerSize`: the bytes every subtable has, whatever it holds;
// - `itemSize(item, opensRange)`: the bytes an item adds to its subtable,
//   told whether the item opens a range (for sizes that depend on what the
//   range already holds, such as shared blocks);
// - `writeRange(begin, end)`: the subtable of items begin .. end-1;
// - `appendRange(begin, end)`: appends what a range becomes; by default the
//   subtable of writeRange, but a range may be split again by other items,
//   as mark classes are by bases.
// A subtable that fits stays whole, so the lookup's bytes stay as they were
// before any split existed. An item too large on its own gets a range of
// its own.
template <class ItemSize, class WriteRange, class AppendRange>
void appendWithinOffsetReach(std::vector<util::CountedPointer<TableBlock>> &subtables, std::size_t count,
                             std::size_t headerSize, ItemSize &&itemSize, WriteRange &&writeRange,
                             AppendRange &&appendRange) {
  constexpr std::size_t reach = 0xFFFF;
  std::vector<std::size_t> starts{0};
  std::size_t size = headerSize;
  for (std::size_t item = 0; item < count; ++item) {
    std::size_t bytes = itemSize(item, item == starts.back());
    if (item > starts.back() && size + bytes > reach) {
      starts.push_back(item);
      size = headerSize;
      bytes = itemSize(item, true);
    }
    size += bytes;
  }
  // The estimate errs on the large side: the last block of a subgraph may
  // start anywhere below 64 KiB, and blocks may be shared.
  if (starts.size() > 1) {
    util::CountedPointer<TableBlock> whole = writeRange(std::size_t(0), count);
    if (fitsAlone(whole)) {
      subtables.push_back(std::move(whole));
      return;
    }
  }
  starts.push_back(count);
  for (std::size_t range = 0; range + 1 < starts.size(); ++range) appendRange(starts[range], starts[range + 1]);
}

template <class ItemSize, class WriteRange>
void appendWithinOffsetReach(std::vector<util::CountedPointer<TableBlock>> &subtables, std::size_t count,
                             std::size_t headerSize, ItemSize &&itemSize, WriteRange &&writeRange) {
  appendWithinOffsetReach(subtables, count, headerSize, itemSize, writeRange,
                          [&](std::size_t begin, std::size_t end) { subtables.push_back(writeRange(begin, end)); });
}
