#pragma once

#include <vector>

#include "serializer/TableBlock.h"
#include "sfnt/Table.h"
#include "sfnt/Tag.h"
#include "util/CountedPointer.h"

// A layout table built as a graph of blocks joined by 16-bit offsets (and
// 32-bit ones, for extension subtables). The graph is laid out once, when
// the table's bytes are first asked for: every block once, each after all
// blocks that point to it, blocks of equal depth in the order they were
// collected; when an offset does not reach, other layouts are tried (the
// stages are listed at the top of BlockGraphTable.cpp). Collection walks
// depth-first from each added block in turn, following links in order;
// collection order is the reverse of the order in which the walk finishes
// blocks, so a block comes before every block it points to.
class BlockGraphTable : public OpenType::Table {
 public:
  BlockGraphTable(OpenType::FontFile *owner, OpenType::Tag tag) noexcept : Table(owner), tag_(tag) {}

  // Adds the block and every block reachable from it. Added blocks must not
  // change any more.
  void addBlock(util::CountedPointer<TableBlock> block);

  // Whether some layout gives every offset a value that fits its field;
  // the layout is kept for data.
  bool fits();
  // Fails when no layout fits every offset in its field.
  util::CountedPointer<OpenType::Block> data() override;
  OpenType::Tag tag() const override { return tag_; }

 private:
  util::CountedPointer<OpenType::Block> layOutFitting();

  OpenType::Tag tag_;
  std::vector<util::CountedPointer<TableBlock>> roots_;
  util::CountedPointer<OpenType::Block> laidOut_;
};

// Whether some layout of the block with every block it reaches, as a table
// of their own, gives every offset a value that fits its field.
bool fitsAlone(util::CountedPointer<TableBlock> block);
