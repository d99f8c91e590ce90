#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A subtable under construction: its bytes, and for each 16-bit offset field
// in them the block the field points to. The offsets are filled in when the
// graph of blocks is laid out into one table.
class TableBlock : public OpenType::Block {
 public:
  struct Link {
    std::uint32_t position;  // of the offset field within this block
    util::CountedPointer<TableBlock> child;
  };

  TableBlock() noexcept = default;
  ~TableBlock() override;

  const std::vector<Link> &links() const noexcept { return links_; }
  void addLink(std::uint32_t position, util::CountedPointer<TableBlock> child) {
    links_.push_back({position, std::move(child)});
  }

 private:
  std::vector<Link> links_;
};
