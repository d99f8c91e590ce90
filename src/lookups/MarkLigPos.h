#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lookups/MarkArray.h"

// A ligature glyph with, for each of its components in order, one Anchor
// table per mark class.
struct LigatureAttachment {
  std::uint16_t glyph;
  std::vector<std::vector<util::CountedPointer<TableBlock>>> components;
};

// MarkLigPosFormat1: marks and ligatures each sorted by glyph and free of
// duplicates.
util::CountedPointer<TableBlock> writeMarkLigPos(std::span<const MarkAttachment> marks,
                                                 std::span<const LigatureAttachment> ligatures,
                                                 std::uint16_t classCount);
