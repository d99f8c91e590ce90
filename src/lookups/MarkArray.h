#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "layout/TableBlock.h"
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
