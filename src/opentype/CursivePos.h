#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "opentype/Anchor.h"
#include "sfnt/Block.h"

// A glyph of a CursivePosFormat1 subtable and its entry and exit anchors;
// a NULL offset is no anchor.
struct DecodedCursiveGlyph {
  std::uint16_t glyph;
  std::optional<DecodedAnchor> entry;
  std::optional<DecodedAnchor> exit;
};

// The glyphs of a CursivePosFormat1 subtable, in Coverage order.
std::vector<DecodedCursiveGlyph> readCursivePos(OpenType::BlockReader subtable);
