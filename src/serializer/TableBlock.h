#pragma once

#include <cstdint>
#include <new>
#include <span>

#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A subtable under construction: its bytes, and for each 16-bit offset field
// in them the block the field points to. The offsets are filled in when the
// graph of blocks is laid out into one table.
//
// A table has a block for every small record, so blocks are kept cheap: the
// first links live inside the block, and dropping a block frees the blocks
// only it holds one at a time, without recursion and without allocating.
class TableBlock : public OpenType::Block {
 public:
  struct Link {
    std::uint32_t position;  // of the offset field within this block
    util::CountedPointer<TableBlock> child;
    bool wide = false;  // a 32-bit offset field rather than a 16-bit one
  };

  TableBlock() noexcept : links_(inlineLinks_) {}
  ~TableBlock() override;

  std::span<const Link> links() const noexcept { return {links_, linkCount_}; }
  // The block's bytes must hold the field by the time it is laid out.
  void addLink(std::uint32_t position, util::CountedPointer<TableBlock> child, bool wide = false) {
    if (linkCount_ == linkCapacity_) growLinks();
    new (links_ + linkCount_) Link{position, std::move(child), wide};
    ++linkCount_;
  }

 private:
  // Most blocks link to no more than this many others.
  static constexpr std::uint32_t inlineLinkCapacity = 2;

  void growLinks();

  Link *links_;
  std::uint32_t linkCount_ = 0;
  std::uint32_t linkCapacity_ = inlineLinkCapacity;
  // Where links_ points until the links outgrow it; the links in it are
  // constructed as they are added.
  union {
    Link inlineLinks_[inlineLinkCapacity];
  };
  // While the block waits to be freed: the next block waiting.
  util::CountedPointer<TableBlock> nextToFree_;
};
