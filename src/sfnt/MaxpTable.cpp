/*
 * Decodes and re-encodes a version 1.0 maxp table and recomputes its per-glyph maxima. The
 * constructor reads fourteen 16-bit fields after the version, and data() writes the same fields
 * back in the same order into a fresh block. resetMaxima, followed by one updateMaxima call per
 * glyph as recompute drives them, replaces the outline figures. The zone, storage, definition and
 * stack limits stay as they were read.
 */
#include "sfnt/MaxpTable.h"

#include <algorithm>

#include "sfnt/Exception.h"

namespace OpenType {

namespace {
constexpr std::uint32_t version1 = 0x00010000;
}

MaxpTable::MaxpTable(FontFile *owner, const util::CountedPointer<Block> &data) : Table(owner) {
  BlockReader reader(data);
  std::uint32_t version = reader.readUInt32();
  // Only version 1.0 is accepted; a table of any other version throws, with the version shown in
  // hexadecimal.
  if (version != version1)
    throw Exception("Unknown maxp table version number: " + util::String::number(version, 16));
  numGlyphs_ = reader.readUInt16();
  maxPoints_ = reader.readUInt16();
  maxContours_ = reader.readUInt16();
  maxCompositePoints_ = reader.readUInt16();
  maxCompositeContours_ = reader.readUInt16();
  maxZones_ = reader.readUInt16();
  maxTwilightPoints_ = reader.readUInt16();
  maxStorage_ = reader.readUInt16();
  maxFunctionDefs_ = reader.readUInt16();
  maxInstructionDefs_ = reader.readUInt16();
  maxStackElements_ = reader.readUInt16();
  maxSizeOfInstructions_ = reader.readUInt16();
  maxComponentElements_ = reader.readUInt16();
  maxComponentDepth_ = reader.readUInt16();
}

util::CountedPointer<Block> MaxpTable::data() {
  auto block = util::makeCounted<Block>();
  // The 4-byte version plus fourteen 2-byte fields make exactly 4 + 14 * 2 = 32 bytes, so the
  // block never grows while it is written.
  block->reserve(32);
  BlockWriter writer(block);
  writer.writeUInt32(version1);
  writer.writeUInt16(numGlyphs_);
  writer.writeUInt16(maxPoints_);
  writer.writeUInt16(maxContours_);
  writer.writeUInt16(maxCompositePoints_);
  writer.writeUInt16(maxCompositeContours_);
  writer.writeUInt16(maxZones_);
  writer.writeUInt16(maxTwilightPoints_);
  writer.writeUInt16(maxStorage_);
  writer.writeUInt16(maxFunctionDefs_);
  writer.writeUInt16(maxInstructionDefs_);
  writer.writeUInt16(maxStackElements_);
  writer.writeUInt16(maxSizeOfInstructions_);
  writer.writeUInt16(maxComponentElements_);
  writer.writeUInt16(maxComponentDepth_);
  return block;
}

void MaxpTable::resetMaxima(std::uint16_t numGlyphs) {
  numGlyphs_ = numGlyphs;
  // Only the seven figures that updateMaxima raises are zeroed; maxZones_, maxTwilightPoints_,
  // maxStorage_, maxFunctionDefs_, maxInstructionDefs_ and maxStackElements_ keep their read
  // values, since no glyph reports them.
  maxPoints_ = maxContours_ = maxCompositePoints_ = maxCompositeContours_ = 0;
  maxSizeOfInstructions_ = maxComponentElements_ = maxComponentDepth_ = 0;
}

void MaxpTable::updateMaxima(std::uint16_t points, std::uint16_t contours,
                             std::uint16_t compositePoints, std::uint16_t compositeContours,
                             std::uint16_t sizeOfInstructions, std::uint16_t componentElements,
                             std::uint16_t componentDepth) {
  // A maximum only ever grows, so glyphs may come in any order: a glyph with 12 points after one
  // with 40 leaves maxPoints_ at 40.
  maxPoints_ = std::max(maxPoints_, points);
  maxContours_ = std::max(maxContours_, contours);
  maxCompositePoints_ = std::max(maxCompositePoints_, compositePoints);
  maxCompositeContours_ = std::max(maxCompositeContours_, compositeContours);
  maxSizeOfInstructions_ = std::max(maxSizeOfInstructions_, sizeOfInstructions);
  maxComponentElements_ = std::max(maxComponentElements_, componentElements);
  maxComponentDepth_ = std::max(maxComponentDepth_, componentDepth);
}

}  // namespace OpenType
