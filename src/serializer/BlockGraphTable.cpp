// Laying out a layout table whose subtables are joined by 16-bit offsets.
//
// Every table is laid out with blocks of equal bytes and links written once
// (`shareIdenticalBlocks`: anchors, Coverage and ClassDef tables, PairSets,
// whole subtables), as long as shaping engines can still check the table
// within their budget (`withinSanitizerBudget`); where sharing everything is
// past the budget, only blocks without links are shared, and where even that
// is, none. A table without equal blocks is laid out as if nothing were
// shared.
//
// How a table too large for its offsets is handled, stage by stage; each
// stage runs only where the one before it did not fit, so that whatever fits
// is written as it always was.
//
// 1. While a lookup is compiled, each subtable is written whole when some
//    layout of it alone fits (`fitsAlone`, below); otherwise it is split into
//    subtables of ranges of its items, each estimated to stay within reach
//    (`appendWithinOffsetReach` in serializer/SubtableSplit.h, called by the
//    positioning, substitution and mark attachment bodies; mark attachment
//    splits by ranges of mark classes, then of bases).
// 2. The table is laid out with every block after all blocks that point to
//    it, blocks of equal depth in the order they were collected
//    (`orderByDepth`).
// 3. Each block is placed right before the blocks only it leads to
//    (`orderKeepingSubgraphs`), so that a subtable and its own blocks stay
//    within reach of each other however large the subtables before it.
// 4. When sharing took the table past the budget, 2 and 3 are tried with
//    less sharing, as above.
// 5. When the whole table still does not fit, lookups become extension
//    lookups (`assembleLayoutTable` in assembly/LayoutTable.cpp): every
//    lookup, then as few as keep the table fitting, from the last of the
//    LookupList. Their subtables are reached by 32-bit offsets, and each is
//    laid out as a part of its own with copies of the blocks it shares with
//    others (`cutAtWideLinks`).
// 6. A lookup that does not fit even alone as an extension lookup is reported
//    by name at its definition (`reportLookupsThatDoNotFit` in
//    assembly/LayoutTable.cpp); no font is written then. A table that no layout
//    fits fails when its bytes are asked for (`BlockGraphTable::data`).
//
// All state of a layout lives in the layout: the blocks are only read.

#include "serializer/BlockGraphTable.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <span>
#include <stdexcept>
#include <vector>

#include "sfnt/Exception.h"
#include "util/OverflowException.h"

void BlockGraphTable::addBlock(util::CountedPointer<TableBlock> block) {
  if (block) roots_.push_back(std::move(block));
}

namespace {

// The blocks of a table by index, each after the blocks it points to (the
// order in which collection finishes them), with their links.
struct IndexGraph {
  std::vector<const TableBlock *> blocks;
  // Block i's links are firstLink[i] up to firstLink[i + 1].
  std::vector<std::uint32_t> firstLink{0};
  std::vector<std::uint32_t> linkPosition;
  std::vector<std::uint32_t> linkChild;
  std::vector<std::uint8_t> linkWide;  // 1 for a 32-bit offset

  std::uint32_t size() const { return std::uint32_t(blocks.size()); }
};

// A number for each block reached by a layout, by the block's address: open
// addressing with linear probing, kept at most half full. A table has a
// block for every small record, and a map allocating a node per block would
// take a tenth of the time of a compile.
class BlockNumbers {
 public:
  // The block's number, set to `number` first when it has none.
  std::pair<std::uint32_t &, bool> tryEmplace(const TableBlock *block, std::uint32_t number) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    Slot &slot = slotOf(block);
    bool isNew = slot.block == nullptr;
    if (isNew) {
      slot = {block, number};
      ++count_;
    }
    return {slot.number, isNew};
  }
  // Only for a block that has a number.
  std::uint32_t &operator[](const TableBlock *block) { return slotOf(block).number; }

 private:
  struct Slot {
    const TableBlock *block = nullptr;
    std::uint32_t number = 0;
  };

  Slot &slotOf(const TableBlock *block) {
    std::size_t mask = slots_.size() - 1;
    std::size_t index = std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(block)) *
                                     0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (slots_[index].block != nullptr && slots_[index].block != block) index = (index + 1) & mask;
    return slots_[index];
  }
  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot &slot : old)
      if (slot.block != nullptr) slotOf(slot.block) = slot;
  }

  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::size_t count_ = 0;
};

// The blocks reachable from the roots, each once, numbered in the order the
// walk finishes them: every block after the blocks it points to.
IndexGraph collect(const std::vector<util::CountedPointer<TableBlock>> &roots) {
  // The number of every block reached; a block whose links are still being
  // followed has none yet.
  constexpr std::uint32_t collecting = std::numeric_limits<std::uint32_t>::max();
  BlockNumbers indexOf;
  IndexGraph graph;
  // Depth-first with an explicit stack: each frame is a block and the number
  // of its links followed so far.
  struct Frame {
    const TableBlock *block;
    std::uint32_t linksFollowed;
  };
  std::vector<Frame> stack;
  auto reach = [&](const TableBlock *block) {
    auto [found, isNew] = indexOf.tryEmplace(block, collecting);
    if (isNew)
      stack.push_back({block, 0});
    else if (found == collecting)
      throw std::logic_error("cycle in a graph of table blocks");
  };
  for (const util::CountedPointer<TableBlock> &root : roots) {
    reach(root.get());
    while (!stack.empty()) {
      Frame &frame = stack.back();
      std::span<const TableBlock::Link> links = frame.block->links();
      if (frame.linksFollowed < links.size()) {
        reach(links[frame.linksFollowed++].child.get());
        continue;
      }
      indexOf[frame.block] = graph.size();
      graph.blocks.push_back(frame.block);
      stack.pop_back();
    }
  }
  for (const TableBlock *block : graph.blocks) {
    for (const TableBlock::Link &link : block->links()) {
      graph.linkPosition.push_back(link.position);
      graph.linkChild.push_back(indexOf[link.child.get()]);
      graph.linkWide.push_back(link.wide);
    }
    graph.firstLink.push_back(std::uint32_t(graph.linkChild.size()));
  }
  return graph;
}

// By depth, the longest chain of links leading to a block, and by
// collection order among blocks of equal depth.
std::vector<std::uint32_t> orderByDepth(const IndexGraph &graph) {
  std::uint32_t count = graph.size();
  // Collection order puts every block before its children, so one pass in
  // that order, pushing each block's depth down to its children, settles
  // every depth.
  std::vector<std::uint32_t> depth(count, 0);
  std::uint32_t deepest = 0;
  for (std::uint32_t index = count; index-- > 0;) {
    for (std::uint32_t link = graph.firstLink[index]; link < graph.firstLink[index + 1]; ++link) {
      if (graph.linkChild[link] >= count) continue;  // a block of another part
      std::uint32_t &childDepth = depth[graph.linkChild[link]];
      childDepth = std::max(childDepth, depth[index] + 1);
    }
    deepest = std::max(deepest, depth[index]);
  }
  // A counting sort.
  std::vector<std::uint32_t> nextAtDepth(std::size_t(deepest) + 2, 0);
  for (std::uint32_t blockDepth : depth) ++nextAtDepth[blockDepth + 1];
  std::partial_sum(nextAtDepth.begin(), nextAtDepth.end(), nextAtDepth.begin());
  std::vector<std::uint32_t> order(count);
  for (std::uint32_t index = count; index-- > 0;) order[nextAtDepth[depth[index]]++] = index;
  return order;
}

// Every block followed by the blocks only it leads to, in link order: a
// block is placed as soon as all blocks pointing to it are, the one made
// ready last first. A subtable and the blocks it alone points to stay
// together, however large the subtables before it.
std::vector<std::uint32_t> orderKeepingSubgraphs(const IndexGraph &graph) {
  std::uint32_t count = graph.size();
  std::vector<std::uint32_t> waitingFor(count, 0);
  for (std::uint32_t child : graph.linkChild)
    if (child < count) ++waitingFor[child];  // not a block of another part
  std::vector<std::uint32_t> ready;
  for (std::uint32_t index = 0; index < count; ++index)
    if (waitingFor[index] == 0) ready.push_back(index);
  std::vector<std::uint32_t> order;
  order.reserve(count);
  while (!ready.empty()) {
    std::uint32_t index = ready.back();
    ready.pop_back();
    order.push_back(index);
    for (std::uint32_t link = graph.firstLink[index + 1]; link-- > graph.firstLink[index];)
      if (graph.linkChild[link] < count && --waitingFor[graph.linkChild[link]] == 0)
        ready.push_back(graph.linkChild[link]);
  }
  return order;
}

// The graph with blocks of equal bytes and equal links made one, or with
// leavesOnly, only blocks of equal bytes that have no links. Children come
// before their parents, so a block's children are settled when the block is
// compared.
IndexGraph shareIdenticalBlocks(const IndexGraph &graph, bool leavesOnly) {
  std::uint32_t count = graph.size();
  std::vector<std::uint32_t> same(count);  // the first block equal to each
  // The first blocks of each hash, chained from the last one, which a table
  // of slots finds by open addressing: a map allocating a node per block
  // took a fifth of the time of a compile of many ligatures.
  constexpr std::uint32_t none = ~std::uint32_t(0);
  std::vector<std::uint64_t> hashes(count);
  std::vector<std::uint32_t> earlierWithHash(count, none);
  const std::size_t slotMask = std::bit_ceil(2 * std::size_t(count) + 1) - 1;
  std::vector<std::uint32_t> lastWithHash(slotMask + 1, none);
  auto equal = [&](std::uint32_t a, std::uint32_t b) {
    const TableBlock &x = *graph.blocks[a], &y = *graph.blocks[b];
    std::uint32_t linkCount = graph.firstLink[a + 1] - graph.firstLink[a];
    if (x.size() != y.size() || linkCount != graph.firstLink[b + 1] - graph.firstLink[b]) return false;
    if (x.size() != 0 && std::memcmp(x.bytes(), y.bytes(), x.size()) != 0) return false;
    for (std::uint32_t k = 0; k < linkCount; ++k) {
      std::uint32_t i = graph.firstLink[a] + k, j = graph.firstLink[b] + k;
      if (graph.linkPosition[i] != graph.linkPosition[j] || graph.linkWide[i] != graph.linkWide[j] ||
          same[graph.linkChild[i]] != same[graph.linkChild[j]])
        return false;
    }
    return true;
  };
  for (std::uint32_t index = 0; index < count; ++index) {
    if (leavesOnly && graph.firstLink[index + 1] != graph.firstLink[index]) {
      same[index] = index;
      continue;
    }
    const TableBlock &block = *graph.blocks[index];
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    for (std::uint32_t i = 0; i < block.size(); ++i) mix(block.bytes()[i]);
    for (std::uint32_t link = graph.firstLink[index]; link < graph.firstLink[index + 1]; ++link) {
      mix(graph.linkPosition[link] << 1 | graph.linkWide[link]);
      mix(same[graph.linkChild[link]]);
    }
    hashes[index] = hash;
    std::size_t slot = hash & slotMask;
    while (lastWithHash[slot] != none && hashes[lastWithHash[slot]] != hash) slot = (slot + 1) & slotMask;
    std::uint32_t candidate = lastWithHash[slot];
    while (candidate != none && !equal(candidate, index)) candidate = earlierWithHash[candidate];
    same[index] = candidate != none ? candidate : index;
    if (candidate == none) {
      earlierWithHash[index] = lastWithHash[slot];
      lastWithHash[slot] = index;
    }
  }

  // The first blocks of each kind, in their order, which keeps children
  // before parents.
  IndexGraph shared;
  shared.blocks.reserve(count);
  shared.firstLink.reserve(count + 1);
  std::vector<std::uint32_t> newIndex(count);
  for (std::uint32_t index = 0; index < count; ++index) {
    if (same[index] != index) continue;
    newIndex[index] = shared.size();
    shared.blocks.push_back(graph.blocks[index]);
    for (std::uint32_t link = graph.firstLink[index]; link < graph.firstLink[index + 1]; ++link) {
      shared.linkPosition.push_back(graph.linkPosition[link]);
      shared.linkChild.push_back(newIndex[same[graph.linkChild[link]]]);
      shared.linkWide.push_back(graph.linkWide[link]);
    }
    shared.firstLink.push_back(std::uint32_t(shared.linkChild.size()));
  }
  return shared;
}

// Whether shaping engines check the table within their budget. HarfBuzz
// checks a table within about eight bytes per byte of the table, and checks
// a shared block again on every path that reaches it; a graph whose paths
// hold more than half that budget is not used.
bool withinSanitizerBudget(const IndexGraph &graph) {
  constexpr std::uint64_t saturation = std::uint64_t(1) << 60;
  std::uint32_t count = graph.size();
  std::vector<std::uint64_t> reached(count);  // the bytes of every path down from the block
  std::vector<std::uint8_t> hasParent(count, 0);
  std::uint64_t size = 0;
  for (std::uint32_t index = 0; index < count; ++index) {
    std::uint64_t bytes = graph.blocks[index]->size();
    size += bytes;
    for (std::uint32_t link = graph.firstLink[index]; link < graph.firstLink[index + 1]; ++link) {
      hasParent[graph.linkChild[link]] = 1;
      bytes = std::min(bytes + reached[graph.linkChild[link]], saturation);
    }
    reached[index] = bytes;
  }
  std::uint64_t paths = 0;
  for (std::uint32_t index = 0; index < count; ++index)
    if (!hasParent[index]) paths = std::min(paths + reached[index], saturation);
  return paths <= 4 * size;
}

// The graph cut at its 32-bit offsets into parts: first the blocks the roots
// reach by 16-bit offsets, then, for each block a 32-bit offset points to,
// the blocks it reaches by 16-bit offsets. Each part has copies of its own of
// the blocks it shares with another part and is laid out whole, in the order
// given by the ordering, before the parts its 32-bit offsets point to; so a
// 16-bit offset never has to cross another part.
struct PartedGraph {
  IndexGraph graph;
  std::vector<std::uint32_t> order;
};

template <class Ordering>
PartedGraph cutAtWideLinks(const IndexGraph &graph, Ordering ordering) {
  std::uint32_t count = graph.size();
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> hasParent(count, 0);
  for (std::uint32_t child : graph.linkChild) hasParent[child] = 1;
  std::vector<std::vector<std::uint32_t>> partRoots(1);
  for (std::uint32_t index = count; index-- > 0;)
    if (!hasParent[index]) partRoots[0].push_back(index);
  std::vector<std::uint32_t> partOfTarget(count, none);
  std::vector<std::uint32_t> partStart;  // where each part's first root lands
  std::vector<std::pair<std::uint32_t, std::uint32_t>> wideLinks;  // link and the part it points to

  PartedGraph parted;
  std::vector<std::uint32_t> visitedInPart(count, none), local(count);
  struct Frame {
    std::uint32_t index;
    std::uint32_t nextLink;
  };
  std::vector<Frame> stack;
  for (std::uint32_t part = 0; part < partRoots.size(); ++part) {
    // The part on its own, its blocks numbered after their children.
    IndexGraph piece;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieceWideLinks;
    std::uint32_t firstRoot = none;
    for (std::uint32_t root : partRoots[part]) {
      if (visitedInPart[root] == part) continue;
      visitedInPart[root] = part;
      stack.push_back({root, graph.firstLink[root]});
      while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.nextLink < graph.firstLink[frame.index + 1]) {
          std::uint32_t link = frame.nextLink++;
          std::uint32_t child = graph.linkChild[link];
          if (graph.linkWide[link] || visitedInPart[child] == part) continue;
          visitedInPart[child] = part;
          stack.push_back({child, graph.firstLink[child]});
          continue;
        }
        std::uint32_t index = frame.index;
        stack.pop_back();
        local[index] = piece.size();
        piece.blocks.push_back(graph.blocks[index]);
        for (std::uint32_t link = graph.firstLink[index]; link < graph.firstLink[index + 1]; ++link) {
          std::uint32_t child = graph.linkChild[link];
          piece.linkPosition.push_back(graph.linkPosition[link]);
          piece.linkWide.push_back(graph.linkWide[link]);
          if (graph.linkWide[link]) {
            if (partOfTarget[child] == none) {
              partOfTarget[child] = std::uint32_t(partRoots.size());
              partRoots.push_back({child});
            }
            pieceWideLinks.emplace_back(std::uint32_t(piece.linkChild.size()), partOfTarget[child]);
            piece.linkChild.push_back(none);  // filled in once that part is placed
          } else {
            piece.linkChild.push_back(local[child]);
          }
        }
        piece.firstLink.push_back(std::uint32_t(piece.linkChild.size()));
      }
      if (firstRoot == none) firstRoot = local[root];
    }

    std::uint32_t base = parted.graph.size();
    std::uint32_t linkBase = std::uint32_t(parted.graph.linkChild.size());
    partStart.push_back(base + firstRoot);
    for (std::uint32_t index = 0; index < piece.size(); ++index) {
      parted.graph.blocks.push_back(piece.blocks[index]);
      for (std::uint32_t link = piece.firstLink[index]; link < piece.firstLink[index + 1]; ++link) {
        parted.graph.linkPosition.push_back(piece.linkPosition[link]);
        parted.graph.linkWide.push_back(piece.linkWide[link]);
        parted.graph.linkChild.push_back(piece.linkWide[link] ? none : piece.linkChild[link] + base);
      }
      parted.graph.firstLink.push_back(std::uint32_t(parted.graph.linkChild.size()));
    }
    for (auto [link, target] : pieceWideLinks) wideLinks.emplace_back(linkBase + link, target);
    for (std::uint32_t index : ordering(piece)) parted.order.push_back(base + index);
  }
  for (auto [link, target] : wideLinks) parted.graph.linkChild[link] = partStart[target];
  return parted;
}

// The blocks in the given order, each offset filled in; empty when an
// offset does not fit in 16 bits.
util::CountedPointer<OpenType::Block> layOut(const IndexGraph &graph, const std::vector<std::uint32_t> &order) {
  std::vector<std::uint32_t> start(graph.size());
  std::uint64_t size = 0;
  for (std::uint32_t index : order) {
    start[index] = std::uint32_t(size);
    size += graph.blocks[index]->size();
    if (size > std::numeric_limits<std::uint32_t>::max()) throw util::overflow_exception();
  }

  auto output = util::makeCounted<OpenType::Block>();
  output->resize(std::uint32_t(size));
  std::uint8_t *bytes = output->bytes();
  for (std::uint32_t index : order) {
    const TableBlock &block = *graph.blocks[index];
    if (block.size() != 0) std::memcpy(bytes + start[index], block.bytes(), block.size());
    for (std::uint32_t link = graph.firstLink[index]; link < graph.firstLink[index + 1]; ++link) {
      bool wide = graph.linkWide[link] != 0;
      if (std::uint64_t(graph.linkPosition[link]) + (wide ? 4 : 2) > block.size())
        throw std::logic_error("offset field outside its table block");
      // Every order places children after their parents, so the offset is
      // positive.
      std::uint32_t offset = start[graph.linkChild[link]] - start[index];
      if (!wide && offset > 0xFFFF) return {};
      std::uint8_t *field = bytes + start[index] + graph.linkPosition[link];
      if (wide) {
        *field++ = std::uint8_t(offset >> 24);
        *field++ = std::uint8_t(offset >> 16);
      }
      field[0] = std::uint8_t(offset >> 8);
      field[1] = std::uint8_t(offset);
    }
  }
  return output;
}

// The blocks with each block's own blocks kept right after it, then, for the
// blocks behind 32-bit offsets (the subtables of extension lookups), which
// can lie anywhere, part by part: each such block and its own blocks are
// placed together.
util::CountedPointer<OpenType::Block> layOutKeepingSubgraphs(const IndexGraph &graph) {
  if (auto bytes = layOut(graph, orderKeepingSubgraphs(graph))) return bytes;
  if (std::find(graph.linkWide.begin(), graph.linkWide.end(), 1) != graph.linkWide.end()) {
    PartedGraph parted = cutAtWideLinks(graph, orderByDepth);
    if (auto bytes = layOut(parted.graph, parted.order)) return bytes;
    parted = cutAtWideLinks(graph, orderKeepingSubgraphs);
    if (auto bytes = layOut(parted.graph, parted.order)) return bytes;
  }
  return {};
}

// By depth first, then as above.
util::CountedPointer<OpenType::Block> layOutByDepthFirst(const IndexGraph &graph) {
  if (auto bytes = layOut(graph, orderByDepth(graph))) return bytes;
  return layOutKeepingSubgraphs(graph);
}

}  // namespace

// Equal blocks shared, by depth, then with each block's own blocks kept
// right after it, then part by part. Where sharing every equal block would
// take shaping engines' checks past their budget (a large array shared by
// equal subtables is checked once for each), only the blocks without links
// are shared: the anchors and Coverage tables that subtables split for their
// offsets count once; and where even that is past the budget, nothing is.
util::CountedPointer<OpenType::Block> BlockGraphTable::layOutFitting() {
  IndexGraph graph = collect(roots_);
  if (IndexGraph shared = shareIdenticalBlocks(graph, false); withinSanitizerBudget(shared))
    return layOutByDepthFirst(shared);
  if (IndexGraph shared = shareIdenticalBlocks(graph, true); withinSanitizerBudget(shared))
    return layOutByDepthFirst(shared);
  return layOutByDepthFirst(graph);
}

bool BlockGraphTable::fits() {
  if (!laidOut_) laidOut_ = layOutFitting();
  return bool(laidOut_);
}

util::CountedPointer<OpenType::Block> BlockGraphTable::data() {
  if (!fits()) throw OpenType::Exception("Offset overflow in '" + tag_.text() + "' table");
  return laidOut_;
}

bool fitsAlone(util::CountedPointer<TableBlock> block) {
  BlockGraphTable table(nullptr, OpenType::Tag());
  table.addBlock(std::move(block));
  return table.fits();
}
