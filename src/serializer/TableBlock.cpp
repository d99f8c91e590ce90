#include "serializer/TableBlock.h"

#include <memory>

void TableBlock::growLinks() {
  std::allocator<Link> allocator;
  std::uint32_t capacity = 2 * linkCapacity_;
  Link *grown = allocator.allocate(capacity);
  std::uninitialized_move(links_, links_ + linkCount_, grown);
  std::destroy(links_, links_ + linkCount_);
  if (links_ != inlineLinks_) allocator.deallocate(links_, linkCapacity_);
  links_ = grown;
  linkCapacity_ = capacity;
}

// The children this block alone holds are freed here rather than by their
// own destructors, so that a long chain of blocks does not unwind through one
// destructor call per block. They wait on a stack threaded through their
// nextToFree_ fields; each one taken off gives up its children the same way
// and is then freed with no links left to follow.
TableBlock::~TableBlock() {
  util::CountedPointer<TableBlock> toFree;
  auto giveUpChildren = [&toFree](TableBlock &block) {
    for (Link &link : std::span(block.links_, block.linkCount_)) {
      // Moved out first, so that a child linked twice from here is freed
      // once its last link is let go.
      util::CountedPointer<TableBlock> child = std::move(link.child);
      if (child.useCount() == 1) {
        child->nextToFree_ = std::move(toFree);
        toFree = std::move(child);
      }
    }
  };
  giveUpChildren(*this);
  while (toFree) {
    util::CountedPointer<TableBlock> block = std::move(toFree);
    toFree = std::move(block->nextToFree_);
    giveUpChildren(*block);
  }

  std::destroy(links_, links_ + linkCount_);
  if (links_ != inlineLinks_) std::allocator<Link>().deallocate(links_, linkCapacity_);
}
