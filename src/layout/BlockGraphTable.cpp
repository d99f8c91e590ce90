#include "layout/BlockGraphTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "sfnt/Exception.h"
#include "util/OverflowException.h"

namespace {

// Every layout has a pass number of its own and marks the blocks it reaches
// with it, so marks left by earlier layouts, of this table or another, need
// no clearing.
std::uint64_t lastLayoutPass = 0;

// The index of a block whose links are still being followed.
constexpr std::uint32_t collecting = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void BlockGraphTable::addBlock(util::CountedPointer<TableBlock> block) {
  if (block) roots_.push_back(std::move(block));
}

// The blocks reachable from the added ones, each once, in the order the walk
// finishes them: every block after the blocks it points to. A block's
// layoutIndex_ is its place in this order.
std::vector<TableBlock *> BlockGraphTable::collect() {
  std::uint64_t pass = ++lastLayoutPass;
  std::vector<TableBlock *> finished;
  // Depth-first with an explicit stack: each frame is a block and the number
  // of its links followed so far.
  struct Frame {
    TableBlock *block;
    std::uint32_t linksFollowed;
  };
  std::vector<Frame> stack;
  auto reach = [&](TableBlock *block) {
    if (block->layoutPass_ == pass) {
      if (block->layoutIndex_ == collecting) throw std::logic_error("cycle in a graph of table blocks");
      return;
    }
    block->layoutPass_ = pass;
    block->layoutIndex_ = collecting;
    stack.push_back({block, 0});
  };
  for (const util::CountedPointer<TableBlock> &root : roots_) {
    reach(root.get());
    while (!stack.empty()) {
      Frame &frame = stack.back();
      if (frame.linksFollowed < frame.block->linkCount_) {
        reach(frame.block->links_[frame.linksFollowed++].child.get());
      } else {
        frame.block->layoutIndex_ = std::uint32_t(finished.size());
        finished.push_back(frame.block);
        stack.pop_back();
      }
    }
  }
  return finished;
}

util::CountedPointer<OpenType::Block> BlockGraphTable::data() {
  std::vector<TableBlock *> finished = collect();
  std::uint32_t count = std::uint32_t(finished.size());

  // The longest chain of links leading to each block. Collection order puts
  // every block before its children, so one pass in that order, pushing each
  // block's depth down to its children, settles every depth.
  std::vector<std::uint32_t> depth(count, 0);
  std::uint32_t deepest = 0;
  for (std::uint32_t index = count; index-- > 0;) {
    for (const TableBlock::Link &link : finished[index]->links()) {
      std::uint32_t &childDepth = depth[link.child->layoutIndex_];
      childDepth = std::max(childDepth, depth[index] + 1);
    }
    deepest = std::max(deepest, depth[index]);
  }

  // By depth, keeping collection order among equals: a counting sort.
  std::vector<std::uint32_t> nextAtDepth(std::size_t(deepest) + 2, 0);
  for (std::uint32_t blockDepth : depth) ++nextAtDepth[blockDepth + 1];
  std::partial_sum(nextAtDepth.begin(), nextAtDepth.end(), nextAtDepth.begin());
  std::vector<std::uint32_t> layoutOrder(count);
  for (std::uint32_t index = count; index-- > 0;) layoutOrder[nextAtDepth[depth[index]]++] = index;

  std::vector<std::uint32_t> start(count);
  std::uint64_t size = 0;
  for (std::uint32_t index : layoutOrder) {
    start[index] = std::uint32_t(size);
    size += finished[index]->size();
    if (size > std::numeric_limits<std::uint32_t>::max()) throw util::overflow_exception();
  }

  auto output = util::makeCounted<OpenType::Block>();
  output->resize(std::uint32_t(size));
  std::uint8_t *bytes = output->bytes();
  for (std::uint32_t index : layoutOrder) {
    const TableBlock &block = *finished[index];
    if (block.size() != 0) std::memcpy(bytes + start[index], block.bytes(), block.size());
    for (const TableBlock::Link &link : block.links()) {
      if (std::uint64_t(link.position) + 2 > block.size())
        throw std::logic_error("offset field outside its table block");
      // Children come later, so the offset is positive.
      std::uint32_t offset = start[link.child->layoutIndex_] - start[index];
      if (offset > 0xFFFF) throw OpenType::Exception("Offset overflow in '" + tag_.text() + "' table");
      std::uint8_t *field = bytes + start[index] + link.position;
      field[0] = std::uint8_t(offset >> 8);
      field[1] = std::uint8_t(offset);
    }
  }
  return output;
}
