#pragma once

#include <cstdint>

#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A writer over a TableBlock that can also write offsets to other blocks.
// Copies share the block and move independently, so a copy kept at a field
// can fill it in later.
class OffsetWriter : public OpenType::BlockWriter {
 public:
  // Has no block until one is set.
  OffsetWriter() noexcept : BlockWriter(nullptr) {}
  explicit OffsetWriter(util::CountedPointer<TableBlock> block, std::uint32_t position = 0) noexcept
      : BlockWriter(std::move(block), position) {}

  void setBlock(util::CountedPointer<TableBlock> block) noexcept { BlockWriter::setBlock(std::move(block)); }

  OffsetWriter operator+(std::uint32_t count) const noexcept {
    OffsetWriter moved(*this);
    moved.advance(count);
    return moved;
  }
  OffsetWriter &advance(std::uint32_t count) noexcept {
    BlockWriter::advance(count);
    return *this;
  }
  OffsetWriter &operator+=(std::uint32_t count) noexcept { return advance(count); }

  // A 16-bit placeholder pointing to the child, filled in at layout; an empty
  // child is a NULL offset and links nothing.
  void writeOffset(util::CountedPointer<TableBlock> child) {
    if (child) static_cast<TableBlock &>(*block_).addLink(position_, std::move(child));
    writeUInt16(0);
  }
  // The same for a 32-bit offset field (Offset32).
  void writeOffset32(util::CountedPointer<TableBlock> child) {
    if (child) static_cast<TableBlock &>(*block_).addLink(position_, std::move(child), true);
    writeUInt32(0);
  }
};
