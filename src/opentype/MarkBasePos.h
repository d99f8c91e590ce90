#pragma once

#include <cstdint>
#include <span>

#include "opentype/MarkArray.h"

// MarkBasePosFormat1: marks and bases each sorted by glyph and free of
// duplicates; every base has an anchor for each of the classCount classes.
util::CountedPointer<TableBlock> writeMarkBasePos(std::span<const MarkAttachment> marks,
                                                  std::span<const BaseAttachment> bases, std::uint16_t classCount);

DecodedMarkAttachment readMarkBasePos(OpenType::BlockReader subtable);
