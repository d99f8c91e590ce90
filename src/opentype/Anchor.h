#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "serializer/OffsetWriter.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// AnchorFormat1: a point given by its coordinates.
util::CountedPointer<TableBlock> writeAnchorFormat1(std::int16_t x, std::int16_t y);

// AnchorFormat2: the coordinates and a contour point of the glyph; the
// AnchorPoint is written as 0 and anchorPointField left standing at it, for
// the point number to be filled in once it is known.
util::CountedPointer<TableBlock> writeAnchorFormat2(std::int16_t x, std::int16_t y, OffsetWriter &anchorPointField);

// The anchors counted in one subtable, by their bytes: the layout may lay
// out anchors of equal bytes once.
class DistinctAnchors {
 public:
  // The anchor's bytes when no anchor of equal bytes was added, else 0.
  std::size_t add(const TableBlock &anchor);
  void clear() { seen_.clear(); }

 private:
  std::unordered_set<std::uint64_t> seen_;
};

// An Anchor table as read.
struct DecodedAnchor {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t format = 1;       // 1, 2 or 3
  std::uint16_t anchorPoint = 0;  // Format 2: the contour point
  bool hasDevice = false;         // Format 3 with a device table that is not NULL
};

// The Anchor table the reader stands at.
DecodedAnchor readAnchor(OpenType::BlockReader anchor);

// The Anchor table at offset from the structure at from; none where the
// offset is NULL.
std::optional<DecodedAnchor> readAnchorAt(const OpenType::BlockReader &from, std::uint16_t offset);
