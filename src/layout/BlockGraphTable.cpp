#include "layout/BlockGraphTable.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "sfnt/Exception.h"
#include "util/OverflowException.h"

namespace {

// Marks a block whose children are still being collected.
constexpr std::size_t collecting = std::numeric_limits<std::size_t>::max();

}  // namespace

void BlockGraphTable::addBlock(const util::CountedPointer<TableBlock> &block) {
  if (!block || !indexOf_.try_emplace(block.get(), collecting).second) return;

  // Depth-first with an explicit stack: each frame is a block and the number
  // of its links followed so far.
  struct Frame {
    const util::CountedPointer<TableBlock> *block;
    std::size_t linksFollowed;
  };
  std::vector<Frame> stack{{&block, 0}};
  while (!stack.empty()) {
    Frame &frame = stack.back();
    const std::vector<TableBlock::Link> &links = (*frame.block)->links();
    if (frame.linksFollowed < links.size()) {
      const util::CountedPointer<TableBlock> &child = links[frame.linksFollowed++].child;
      auto [found, added] = indexOf_.try_emplace(child.get(), collecting);
      if (added)
        stack.push_back({&child, 0});
      else if (found->second == collecting)
        throw std::logic_error("cycle in a graph of table blocks");
    } else {
      indexOf_[frame.block->get()] = postOrder_.size();
      postOrder_.push_back({*frame.block, -1});
      stack.pop_back();
    }
  }
}

std::size_t BlockGraphTable::entryIndex(const TableBlock *block) const { return indexOf_.at(block); }

// The longest chain of links leading to each block. Collection order puts
// every block before its children, so one pass in that order, pushing each
// block's depth down to its children, settles every depth.
void BlockGraphTable::computeDepths() {
  for (Entry &entry : postOrder_) entry.depth = 0;
  for (auto entry = postOrder_.rbegin(); entry != postOrder_.rend(); ++entry)
    for (const TableBlock::Link &link : entry->block->links()) {
      int &childDepth = postOrder_[entryIndex(link.child.get())].depth;
      childDepth = std::max(childDepth, entry->depth + 1);
    }
}

util::CountedPointer<OpenType::Block> BlockGraphTable::data() {
  computeDepths();

  // Collection order, then by depth, keeping collection order among equals.
  std::vector<std::size_t> layoutOrder(postOrder_.size());
  for (std::size_t i = 0; i < layoutOrder.size(); ++i) layoutOrder[i] = layoutOrder.size() - 1 - i;
  std::stable_sort(layoutOrder.begin(), layoutOrder.end(),
                   [this](std::size_t a, std::size_t b) { return postOrder_[a].depth < postOrder_[b].depth; });

  std::vector<std::uint32_t> start(postOrder_.size());
  std::uint64_t size = 0;
  for (std::size_t index : layoutOrder) {
    start[index] = std::uint32_t(size);
    size += postOrder_[index].block->size();
    if (size > std::numeric_limits<std::uint32_t>::max()) throw util::overflow_exception();
  }

  auto output = util::makeCounted<OpenType::Block>();
  output->reserve(std::uint32_t(size));
  OpenType::BlockWriter writer(output);
  for (std::size_t index : layoutOrder) {
    const TableBlock &block = *postOrder_[index].block;
    writer.writeBlock(block);
    for (const TableBlock::Link &link : block.links()) {
      // Children come later, so the offset is positive.
      std::uint32_t offset = start[entryIndex(link.child.get())] - start[index];
      if (offset > 0xFFFF) throw OpenType::Exception("Offset overflow in '" + tag_.text() + "' table");
      OpenType::BlockWriter(output, start[index] + link.position).writeUInt16(std::uint16_t(offset));
    }
  }
  return output;
}
