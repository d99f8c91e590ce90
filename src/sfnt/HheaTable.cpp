/*
 * Decodes a version 1.0 horizontal header and writes it back in the same 36-byte layout. The eight
 * reserved bytes are skipped when reading and written as zeros. Apart from the accessors in the
 * class, the only fields that change after reading are the four metric extremes, which recompute
 * resets and then widens through updateMetrics and updateAdvance, one glyph at a time.
 */
#include "sfnt/HheaTable.h"

#include <algorithm>

#include "sfnt/Exception.h"

namespace OpenType {

namespace {
constexpr std::uint32_t version1 = 0x00010000;
}

HheaTable::HheaTable(FontFile *owner, const util::CountedPointer<Block> &data) : Table(owner) {
  BlockReader reader(data);
  std::uint32_t version = reader.readUInt32();
  if (version != version1)
    throw Exception("Unknown table version number " + util::String::number(version, 16));
  ascender_ = reader.readInt16();
  descender_ = reader.readInt16();
  lineGap_ = reader.readInt16();
  advanceWidthMax_ = reader.readUInt16();
  minLeftSideBearing_ = reader.readInt16();
  minRightSideBearing_ = reader.readInt16();
  xMaxExtent_ = reader.readInt16();
  caretSlopeRise_ = reader.readInt16();
  caretSlopeRun_ = reader.readInt16();
  caretOffset_ = reader.readInt16();
  reader.skip(8);  // reserved
  metricDataFormat_ = reader.readInt16();
  // Only format 0 is accepted; any other value fails the whole table.
  if (metricDataFormat_ != 0)
    throw Exception("Unknown metric data format: " + util::String::number(metricDataFormat_));
  numberOfHMetrics_ = reader.readUInt16();
}

util::CountedPointer<Block> HheaTable::data() {
  auto block = util::makeCounted<Block>();
  // A 4-byte version, ten 16-bit fields, eight reserved bytes and two more 16-bit fields make 36
  // bytes.
  block->reserve(36);
  BlockWriter writer(block);
  writer.writeUInt32(version1);
  writer.writeInt16(ascender_);
  writer.writeInt16(descender_);
  writer.writeInt16(lineGap_);
  writer.writeUInt16(advanceWidthMax_);
  writer.writeInt16(minLeftSideBearing_);
  writer.writeInt16(minRightSideBearing_);
  writer.writeInt16(xMaxExtent_);
  writer.writeInt16(caretSlopeRise_);
  writer.writeInt16(caretSlopeRun_);
  writer.writeInt16(caretOffset_);
  for (int i = 0; i < 4; ++i) writer.writeUInt16(0);  // reserved
  writer.writeInt16(metricDataFormat_);
  writer.writeUInt16(numberOfHMetrics_);
  return block;
}

void HheaTable::updateMetrics(std::uint16_t advanceWidth, std::int16_t leftSideBearing,
                              std::int16_t rightSideBearing, std::int16_t xExtent) noexcept {
  // Running extremes: the largest advance and extent, the smallest bearings, each compared with
  // the start values recompute sets.
  advanceWidthMax_ = std::max(advanceWidthMax_, advanceWidth);
  minLeftSideBearing_ = std::min(minLeftSideBearing_, leftSideBearing);
  minRightSideBearing_ = std::min(minRightSideBearing_, rightSideBearing);
  xMaxExtent_ = std::max(xMaxExtent_, xExtent);
}

void HheaTable::updateAdvance(std::uint16_t advanceWidth) noexcept {
  // Empty glyphs come here, so they raise the largest advance but leave the bearings and the
  // extent alone.
  advanceWidthMax_ = std::max(advanceWidthMax_, advanceWidth);
}

}  // namespace OpenType
