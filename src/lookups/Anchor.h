#pragma once

#include <cstdint>

#include "layout/OffsetWriter.h"
#include "layout/TableBlock.h"
#include "util/CountedPointer.h"

// AnchorFormat1: a point given by its coordinates.
util::CountedPointer<TableBlock> writeAnchorFormat1(std::int16_t x, std::int16_t y);

// AnchorFormat2: the coordinates and a contour point of the glyph; the
// AnchorPoint is written as 0 and anchorPointField left standing at it, for
// the point number to be filled in once it is known.
util::CountedPointer<TableBlock> writeAnchorFormat2(std::int16_t x, std::int16_t y, OffsetWriter &anchorPointField);
