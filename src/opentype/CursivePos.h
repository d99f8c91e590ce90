#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "opentype/Anchor.h"
#include "opentype/Coverage.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// A glyph of a cursive attachment with its entry and exit Anchor tables;
// an empty pointer is no anchor.
struct CursiveAttachment {
  std::uint16_t glyph;
  util::CountedPointer<TableBlock> entry;
  util::CountedPointer<TableBlock> exit;
};

// CursivePosFormat1: an EntryExitRecord for each glyph, the glyphs sorted
// and free of duplicates; a missing anchor is a NULL offset.
util::CountedPointer<TableBlock> writeCursivePos(std::span<const CursiveAttachment> glyphs);

// The bytes of writeCursivePos's subtable with all it owns, at most:
// cursivePosHeaderSize, and for each glyph cursiveRecordSize, its Coverage
// entry, its EntryExitRecord and those of its anchors whose bytes are not
// in `distinct` yet, which it adds.
inline constexpr std::size_t cursivePosHeaderSize = 6 + coverageHeaderSize;
std::size_t cursiveRecordSize(const CursiveAttachment &glyph, DistinctAnchors &distinct);

// A glyph of a CursivePosFormat1 subtable and its entry and exit anchors;
// a NULL offset is no anchor.
struct DecodedCursiveGlyph {
  std::uint16_t glyph;
  std::optional<DecodedAnchor> entry;
  std::optional<DecodedAnchor> exit;
};

// The glyphs of a CursivePosFormat1 subtable, in Coverage order.
std::vector<DecodedCursiveGlyph> readCursivePos(OpenType::BlockReader subtable);
