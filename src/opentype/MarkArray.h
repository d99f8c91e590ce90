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

// A mark glyph with its mark class and its Anchor table.
struct MarkAttachment {
  std::uint16_t glyph;
  std::uint16_t markClass;
  util::CountedPointer<TableBlock> anchor;
};

// A base glyph (or a mark that takes marks) with one Anchor table per mark
// class, in class order.
struct BaseAttachment {
  std::uint16_t glyph;
  std::vector<util::CountedPointer<TableBlock>> anchors;
};

// MarkArray: a MarkRecord for each mark, in coverage order.
util::CountedPointer<TableBlock> writeMarkArray(std::span<const MarkAttachment> marks);

// BaseArray, and Mark2Array, which has its layout: a record of classCount
// anchors for each base, in coverage order.
util::CountedPointer<TableBlock> writeBaseArray(std::span<const BaseAttachment> bases, std::uint16_t classCount);

// The bytes of a mark attachment subtable (MarkBasePos, MarkLigPos,
// MarkMarkPos) with all it owns, its Coverages at most:
// markAttachmentHeaderSize for its fields, the headers of its Coverages, the
// MarkCount of its MarkArray and the count of its BaseArray (LigatureArray,
// Mark2Array); then markRecordSize for each mark, and baseRecordSize
// (ligatureAttachSize) for each base.
inline constexpr std::size_t markAttachmentHeaderSize = 12 + 2 * coverageHeaderSize + 2 + 2;

// The bytes a mark adds: its Coverage entry, its MarkRecord and its anchor,
// counted whether or not the subtable has another of its bytes.
std::size_t markRecordSize(const MarkAttachment &mark);

// The bytes a base with these anchors, one per class, adds: its Coverage
// entry, its BaseRecord and those of its anchors whose bytes are not in
// `distinct` yet, which it adds.
std::size_t baseRecordSize(std::span<const util::CountedPointer<TableBlock>> anchors, DistinctAnchors &distinct);

// A mark of a MarkArray as read; a NULL anchor offset is no anchor.
struct DecodedMark {
  std::uint16_t glyph;
  std::uint16_t markClass;
  std::optional<DecodedAnchor> anchor;
};

// A base glyph, or a mark that takes marks, as read: one anchor per mark
// class, none where the offset is NULL.
struct DecodedBase {
  std::uint16_t glyph;
  std::vector<std::optional<DecodedAnchor>> anchors;
};

// A MarkBasePos or MarkMarkPos subtable as read: the marks (Mark1 of
// MarkMarkPos) and the glyphs they attach to (bases, or Mark2), each in
// Coverage order.
struct DecodedMarkAttachment {
  std::uint16_t classCount;
  std::vector<DecodedMark> marks;
  std::vector<DecodedBase> bases;
};

// What the mark attachment readers share.

// The MarkArray at the reader: a mark for each glyph of its Coverage, in
// order.
std::vector<DecodedMark> readMarkArray(OpenType::BlockReader array, const std::vector<std::uint16_t> &glyphs);

// A MarkBasePos or MarkMarkPos subtable, named for messages with the name
// of its BaseArray (Mark2Array).
DecodedMarkAttachment readMarkAttachment(OpenType::BlockReader subtable, const char *subtableName,
                                         const char *baseArrayName);
