#include "layout/TableBlock.h"

// Children held only here are released one at a time, so a long chain of
// blocks does not unwind through one destructor call per block.
TableBlock::~TableBlock() {
  std::vector<util::CountedPointer<TableBlock>> lastReferences;
  auto takeLastReferences = [&lastReferences](std::vector<Link> &links) {
    for (Link &link : links) {
      util::CountedPointer<TableBlock> child = std::move(link.child);
      if (child.useCount() == 1) lastReferences.push_back(std::move(child));
    }
  };
  takeLastReferences(links_);
  while (!lastReferences.empty()) {
    util::CountedPointer<TableBlock> block = std::move(lastReferences.back());
    lastReferences.pop_back();
    takeLastReferences(block->links_);
  }
}
