#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "layout/TableBlock.h"
#include "sfnt/Table.h"
#include "sfnt/Tag.h"
#include "util/CountedPointer.h"

// A layout table built as a graph of blocks joined by 16-bit offsets. The
// graph is laid out when the table's bytes are asked for: every block once,
// each after all blocks that point to it, blocks of equal depth in the order
// they were collected.
class BlockGraphTable : public OpenType::Table {
 public:
  BlockGraphTable(OpenType::FontFile *owner, OpenType::Tag tag) noexcept : Table(owner), tag_(tag) {}

  // Collects the block and every block reachable from it. Collected blocks
  // must not change any more.
  void addBlock(const util::CountedPointer<TableBlock> &block);

  // Fails when an offset does not fit in 16 bits.
  util::CountedPointer<OpenType::Block> data() override;
  OpenType::Tag tag() const override { return tag_; }

 private:
  struct Entry {
    util::CountedPointer<TableBlock> block;
    int depth;
  };

  std::size_t entryIndex(const TableBlock *block) const;
  void computeDepths();

  OpenType::Tag tag_;
  // In post-order: every block after the blocks it points to. The entries in
  // collection order are these in reverse.
  std::vector<Entry> postOrder_;
  std::unordered_map<const TableBlock *, std::size_t> indexOf_;
};
