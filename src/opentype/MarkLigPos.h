#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "opentype/MarkArray.h"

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

// The bytes a ligature adds to writeMarkLigPos's subtable (see
// markAttachmentHeaderSize): its Coverage entry, the offset to its
// LigatureAttach and the LigatureAttach, with those of its anchors whose
// bytes are not in `distinct` yet, which it adds.
std::size_t ligatureAttachSize(const LigatureAttachment &ligature, DistinctAnchors &distinct);

// The bytes of the anchors a ligature gives one mark class, one for each
// component, with their offsets, every anchor counted: at most what the
// class adds to its LigatureAttach, or, for one component, to a BaseRecord.
std::size_t classAnchorsSize(const LigatureAttachment &ligature, std::uint16_t markClass);

// A ligature as read: for each component, one anchor per mark class, none
// where the offset is NULL.
struct DecodedLigatureAnchors {
  std::uint16_t glyph;
  std::vector<std::vector<std::optional<DecodedAnchor>>> components;
};

// A MarkLigPosFormat1 subtable as read: marks and ligatures in Coverage
// order.
struct DecodedMarkLigPos {
  std::uint16_t classCount;
  std::vector<DecodedMark> marks;
  std::vector<DecodedLigatureAnchors> ligatures;
};

DecodedMarkLigPos readMarkLigPos(OpenType::BlockReader subtable);
