#pragma once

#include <cstdint>
#include <span>

#include "opentype/MarkArray.h"

// MarkMarkPosFormat1: the marks that attach (Mark1) and the marks they
// attach to (Mark2), each sorted by glyph and free of duplicates; every Mark2
// glyph has an anchor for each of the classCount classes.
util::CountedPointer<TableBlock> writeMarkMarkPos(std::span<const MarkAttachment> marks,
                                                  std::span<const BaseAttachment> baseMarks,
                                                  std::uint16_t classCount);

DecodedMarkAttachment readMarkMarkPos(OpenType::BlockReader subtable);
