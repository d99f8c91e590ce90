#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/Table.h"

namespace OpenType {

class HeadTable;
class MaxpTable;

// The glyph data offsets: n + 1 byte offsets into glyf for n glyphs.
class LocaTable : public Table {
 public:
  // Reads numGlyphs + 1 offsets in the format head gives.
  LocaTable(FontFile *owner, const util::CountedPointer<MaxpTable> &maxp,
            const util::CountedPointer<HeadTable> &head, const util::CountedPointer<Block> &data);
  // Short format and no offsets, to be filled with addOffset.
  explicit LocaTable(FontFile *owner) noexcept : Table(owner) {}

  util::CountedPointer<Block> data() override;
  Tag tag() const override { return "loca"; }

  // Real byte offsets, whatever the format.
  const std::vector<std::uint32_t> &offsets() const noexcept { return offsets_; }
  // Appends a byte offset; one above 0xFFFF switches to the long format for good.
  void addOffset(std::uint32_t offset);
  // 0: offsets stored as 16-bit halves; 1: as 32-bit values.
  std::int16_t format() const noexcept { return format_; }

 private:
  std::int16_t format_ = 0;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace OpenType
