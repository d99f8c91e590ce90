#include "serializer/BlockGraphTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "serializer/OffsetWriter.h"
#include "serializer/TableBlock.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::bytes;
using fixture::hex;
using util::CountedPointer;
using util::makeCounted;

namespace {

// A block of the given bytes followed by one offset per child; an empty child
// is a NULL offset.
CountedPointer<TableBlock> node(const char *hexBytes, std::initializer_list<CountedPointer<TableBlock>> children = {}) {
  auto block = makeCounted<TableBlock>();
  OffsetWriter writer(block);
  for (char byte : bytes(hexBytes)) writer.writeUInt8(std::uint8_t(byte));
  for (const CountedPointer<TableBlock> &child : children) writer.writeOffset(child);
  return block;
}

std::string laidOut(const CountedPointer<TableBlock> &root, OpenType::Tag tag = "GSUB") {
  BlockGraphTable table(nullptr, tag);
  table.addBlock(root);
  auto data = table.data();
  return std::string(reinterpret_cast<const char *>(data->bytes()), data->size());
}

}  // namespace

TEST(OffsetWriter, RecordsEachOffsetFieldWithItsChildAndWritesNullForAnEmptyChild) {
  auto child = node("00CC");
  auto block = makeCounted<TableBlock>();
  OffsetWriter writer;
  writer.setBlock(block);
  writer.writeUInt16(1);
  OffsetWriter kept = writer;  // a copy left at a field to fill later
  writer.advance(2).writeOffset(nullptr);
  writer.writeOffset(child);
  kept.writeOffset(child);

  EXPECT_EQ(hex(*block), "0001 0000 0000 0000");
  ASSERT_EQ(block->links().size(), 2u);
  EXPECT_EQ(block->links()[0].position, 6u);
  EXPECT_EQ(block->links()[1].position, 2u);
  EXPECT_TRUE(block->links()[0].child == child);
}

TEST(BlockGraphTable, PlacesEveryBlockOnceAfterAllItsParentsWithOffsetsFromEachParentsStart) {
  struct Case {
    const char *graph;
    CountedPointer<TableBlock> root;
    const char *expected;
  };
  auto c = node("00CC");
  auto shared = node("0C0C");
  auto x = node("0058");
  auto b = node("00BB", {c});
  std::vector<Case> cases = {
      {"a root without links", node("0001 0002"), "0001 0002"},
      {"R -> A, B and A -> C: equal depths keep collection order (B before A)",
       node("0001", {node("00AA", {node("00CC")}), node("00BB")}), "0001 0008 0006 00BB 00AA 0004 00CC"},
      {"a coverage shared by two subtables", node("", {node("0011", {shared}), node("0022", {shared})}),
       "0008 0004 0022 0008 0011 0004 0C0C"},
      {"a block the root and its other child point to comes after that child",
       node("", {x, node("0059", {x})}), "0008 0004 0059 0004 0058"},
      {"a grandchild collected before its uncle is placed after it", node("", {node("00AA"), b}),
       "0008 0004 00BB 0006 00AA 00CC"},
      {"NULL offsets", node("0001", {nullptr, node("00AA"), nullptr}), "0001 0000 0008 0000 00AA"},
      {"blocks of equal bytes are written once, also where the table would fit without sharing",
       node("", {node("00AA"), node("00AA")}), "0004 0004 00AA"},
      {"blocks of equal bytes and equal links too", node("", {node("0001", {node("00AA")}), node("0001", {node("00AA")})}),
       "0004 0004 0001 0004 00AA"},
  };
  for (const Case &test : cases) EXPECT_EQ(hex(laidOut(test.root)), test.expected) << test.graph;
}

// A block of the given size, filled with the byte.
CountedPointer<TableBlock> blockOf(std::uint32_t size, std::uint8_t fill = 0) {
  auto block = makeCounted<TableBlock>();
  block->resize(size);
  std::memset(block->bytes(), fill, size);
  return block;
}

TEST(BlockGraphTable, FailsWhenNoLayoutFitsAnOffsetInSixteenBits) {
  // Whichever of two different blocks of 64 KiB comes second is out of reach.
  auto root = node("", {blockOf(0x10000, 1), blockOf(0x10000, 2)});
  EXPECT_EQ(fixture::errorText([&] { laidOut(root, "GPOS"); }), "Offset overflow in 'GPOS' table.");
}

// When the layout by depth puts a block out of reach of an offset, the
// table is laid out again: with equal blocks shared, then with each block's
// own blocks right after it.
TEST(BlockGraphTable, LaysOutAgainWhenAnOffsetDoesNotReach) {
  // The root points to a small block and then to a big one, which the
  // layout by depth puts first; the big one just fits.
  auto fits = node("", {node("00AA"), blockOf(0xFFFF - 4)});
  EXPECT_EQ(hex(laidOut(fits).substr(0, 4)), "FFFF 0004");
  // A little bigger, the small block moves before it.
  auto tooFar = node("", {node("00AA"), blockOf(0x10000 - 4)});
  std::string moved = laidOut(tooFar);
  EXPECT_EQ(hex(moved.substr(0, 6)), "0004 0006 00AA");
  EXPECT_EQ(moved.size(), 6u + 0x10000 - 4);

  // Four equal blocks of 25,000 bytes become one, which brings the last
  // child within reach.
  auto equal = node("", {blockOf(25000, 7), blockOf(25000, 7), blockOf(25000, 7), blockOf(25000, 7), node("00CC")});
  std::string shared = laidOut(equal);
  EXPECT_EQ(shared.size(), 10u + 2 + 25000);
  EXPECT_EQ(hex(shared.substr(0, 12)), "000C 000C 000C 000C 000A 00CC");

  // By depth, the block of the first subtable comes after the two of the
  // second and out of its reach; kept with their subtables, all are near.
  auto subtables = node("", {node("0001", {blockOf(35000, 1)}),
                             node("0002", {blockOf(35000, 2), blockOf(35000, 3)})});
  std::string kept = laidOut(subtables);
  ASSERT_EQ(kept.size(), 4u + 4 + 6 + 3 * 35000);
  auto at = [&](std::size_t offset) {
    return std::size_t(std::uint8_t(kept[offset])) << 8 | std::uint8_t(kept[offset + 1]);
  };
  std::size_t first = at(0), second = at(2);
  EXPECT_EQ(kept[first + 1], 1);
  EXPECT_EQ(kept[first + at(first + 2)], 1);
  EXPECT_EQ(kept[second + 1], 2);
  EXPECT_EQ(kept[second + at(second + 2)], 2);
  EXPECT_EQ(kept[second + at(second + 4)], 3);
}

// Two equal subtables, each an array of 15,000 offsets to equal anchors.
// Shared whole, the one array would be checked by shaping engines twice with
// all its anchors, more than four times the table's bytes; not shared at
// all, each array is out of reach of most of its 15,000 anchors. So the
// arrays stay two and the anchor, a block without links, is shared.
TEST(BlockGraphTable, SharesOnlyBlocksWithoutLinksWhereSharingEveryEqualBlockIsPastTheCheckingBudget) {
  auto array = [] {
    auto block = makeCounted<TableBlock>();
    OffsetWriter writer(block);
    for (int i = 0; i < 15000; ++i) writer.writeOffset(node("0001 0000 05DC"));
    return block;
  };
  std::string laid = laidOut(node("", {node("0001", {array()}), node("0001", {array()})}));
  ASSERT_EQ(laid.size(), 4u + 2 * 4 + 2 * 30000 + 6);
  auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(laid[at])) << 8 | std::uint8_t(laid[at + 1]); };
  const std::size_t anchor = laid.size() - 6;
  EXPECT_EQ(hex(laid.substr(anchor)), "0001 0000 05DC");
  std::size_t firstArray = u16(0) + u16(u16(0) + 2), secondArray = u16(2) + u16(u16(2) + 2);
  EXPECT_NE(firstArray, secondArray);
  for (std::size_t array : {firstArray, secondArray})
    for (std::size_t entry : {0, 14999}) EXPECT_EQ(array + u16(array + 2 * entry), anchor);
}

// Behind a 32-bit offset, a block and its own blocks are laid out together
// after the blocks reached by 16-bit offsets, each with copies of its own of
// the blocks it shares: two extension subtables, each with a block of 70,000
// bytes, which in any other layout lies between the other subtable and its
// blocks.
TEST(BlockGraphTable, BlocksBehindThirtyTwoBitOffsetsAreLaidOutWithTheirOwnBlocks) {
  auto shared = node("0C0C");
  auto extension = [&](std::uint8_t fill) {
    auto subtable = node(fill == 1 ? "0001" : "0002", {shared, blockOf(70000, fill)});
    auto wrapper = makeCounted<TableBlock>();
    OffsetWriter writer(wrapper);
    writer.writeUInt16(1);
    writer.writeOffset32(subtable);
    return wrapper;
  };
  auto root = node("", {extension(1), extension(2)});
  std::string laid = laidOut(root);
  // The root, both wrappers, then each subtable with its own copy of the
  // shared block and its big block.
  ASSERT_EQ(laid.size(), 4u + 2 * 6 + 2 * (6 + 2 + 70000));
  auto u16 = [&](std::size_t at) { return std::uint32_t(std::uint8_t(laid[at])) << 8 | std::uint8_t(laid[at + 1]); };
  for (std::uint32_t k = 0; k < 2; ++k) {
    std::size_t wrapper = u16(2 * k);
    std::size_t subtable = wrapper + (u16(wrapper + 2) << 16 | u16(wrapper + 4));
    EXPECT_EQ(u16(subtable), k + 1);
    EXPECT_EQ(u16(subtable + u16(subtable + 2)), 0x0C0Cu);
    EXPECT_EQ(std::uint8_t(laid[subtable + u16(subtable + 4)]), k + 1);
  }
}

TEST(BlockGraphTable, BlocksOfEqualDepthKeepTheCollectionOrder) {
  // Collection puts the leaves in reverse link order, and so does the layout.
  constexpr int leafCount = 40;
  auto root = makeCounted<TableBlock>();
  OffsetWriter writer(root);
  fixture::ByteWriter expected;
  for (int leaf = 0; leaf < leafCount; ++leaf) {
    writer.writeOffset(node(hex(fixture::ByteWriter().u16(std::uint16_t(leaf)).bytes()).c_str()));
    expected.u16(std::uint16_t(2 * leafCount + 2 * (leafCount - 1 - leaf)));
  }
  for (int leaf = leafCount - 1; leaf >= 0; --leaf) expected.u16(std::uint16_t(leaf));
  EXPECT_EQ(hex(laidOut(root)), hex(expected.bytes()));
}

TEST(BlockGraphTable, LaysOutBlocksSharedWithAnotherTableAsOftenAsAsked) {
  // Every layout marks the blocks it reaches; marks left by the other
  // table's layout or by an earlier one must not count.
  auto shared = node("0C0C");
  BlockGraphTable first(nullptr, "GSUB"), second(nullptr, "GPOS");
  first.addBlock(node("0001", {shared}));
  second.addBlock(node("0002", {node("00AA"), shared}));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(hex(first.data()), "0001 0004 0C0C") << "round " << round;
    EXPECT_EQ(hex(second.data()), "0002 0008 0006 0C0C 00AA") << "round " << round;
  }
}

// Built from the last block back, holding only the blocks still to be linked,
// so that releasing the first block releases the whole graph. In the chain
// block i points to block i + 1, in the doubled chain twice. In the ladder
// block i points to block i + 2, then to block i + 1; the longest chain to
// block i has i links, so the blocks come out in index order in every shape.
TEST(BlockGraphTable, LaysOutChainsAndLaddersOfAHundredThousandBlocks) {
  constexpr int count = 100000;
  enum Shape { Chain, DoubledChain, Ladder };
  for (Shape shape : {Chain, DoubledChain, Ladder}) {
    const char *name = shape == Chain ? "chain" : shape == DoubledChain ? "doubled chain" : "ladder";
    CountedPointer<TableBlock> next, afterNext;
    for (int i = count - 1; i >= 0; --i) {
      CountedPointer<TableBlock> block = shape == Chain          ? node("", {next})
                                         : shape == DoubledChain ? node("", {next, next})
                                                                 : node("", {afterNext, next});
      afterNext = next;
      next = block;
    }
    CountedPointer<TableBlock> root = next;
    next.reset();
    afterNext.reset();

    fixture::ByteWriter expected;
    for (int i = 0; i < count; ++i) {
      if (shape == Chain)
        expected.u16(i + 1 < count ? 2 : 0);
      else if (shape == DoubledChain)
        expected.u16(i + 1 < count ? 4 : 0).u16(i + 1 < count ? 4 : 0);
      else
        expected.u16(i + 2 < count ? 8 : 0).u16(i + 1 < count ? 4 : 0);
    }
    std::string output = laidOut(root);
    ASSERT_EQ(output.size(), expected.bytes().size()) << name;
    auto difference = std::mismatch(output.begin(), output.end(), expected.bytes().begin()).first;
    EXPECT_EQ(difference - output.begin(), output.end() - output.begin()) << "first differing byte in the " << name;
  }
}
