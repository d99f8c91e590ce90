#include "layout/BlockGraphTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "layout/OffsetWriter.h"
#include "layout/TableBlock.h"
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
  };
  for (const Case &test : cases) EXPECT_EQ(hex(laidOut(test.root)), test.expected) << test.graph;
}

TEST(BlockGraphTable, FailsWhenAnOffsetDoesNotFitSixteenBits) {
  // The root points to a small block and then to a big one, which comes first.
  auto rootOverBlockOf = [](std::uint32_t size) {
    auto big = makeCounted<TableBlock>();
    big->resize(size);
    return node("", {node("00AA"), big});
  };
  EXPECT_EQ(hex(laidOut(rootOverBlockOf(0xFFFF - 4)).substr(0, 4)), "FFFF 0004");
  EXPECT_EQ(fixture::errorText([&] { laidOut(rootOverBlockOf(0x10000 - 4), "GPOS"); }),
            "Offset overflow in 'GPOS' table.");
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
