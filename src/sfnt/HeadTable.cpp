/*
 * Decodes a version 1.0 font header field by field and writes it back in the same 54-byte layout,
 * always with a zero checkSumAdjustment. The constructor rejects an unknown version, direction
 * hint, location format or glyph data format, but only warns about a wrong magic number.
 * updateBoundingBox and finishRecompute serve the recompute template: the box is widened one glyph
 * at a time, then zeroed when no glyph had an outline, and indexToLocFormat is copied from the
 * rebuilt loca table.
 */
#include "sfnt/HeadTable.h"

#include <algorithm>

#include "sfnt/Exception.h"
#include "sfnt/LocaTable.h"

namespace OpenType {

namespace {
constexpr std::uint32_t version1 = 0x00010000;
constexpr std::uint32_t magic = 0x5F0F3CF5;
}  // namespace

HeadTable::HeadTable(FontFile *owner, const util::CountedPointer<Block> &data) : Table(owner) {
  BlockReader reader(data);
  std::uint32_t version = reader.readUInt32();
  if (version != version1)
    throw Exception("Unknown table version " + util::String::number(version, 16));
  fontRevision_ = reader.readUInt32();
  // The stored adjustment is dropped; writeFile computes a new one.
  reader.skip(4);  // checkSumAdjustment
  std::uint32_t magicNumber = reader.readUInt32();
  // A mismatch is only reported, and the table still loads.
  if (magicNumber != magic)
    warning("Invalid magic number: " + util::String::number(magicNumber, 16));
  flags_ = reader.readUInt16();
  unitsPerEm_ = reader.readUInt16();
  created_ = reader.readUInt64();
  modified_ = reader.readUInt64();
  xMin_ = reader.readInt16();
  yMin_ = reader.readInt16();
  xMax_ = reader.readInt16();
  yMax_ = reader.readInt16();
  macStyle_ = reader.readUInt16();
  lowestRecPPEM_ = reader.readUInt16();
  fontDirectionHint_ = reader.readInt16();
  if (fontDirectionHint_ < -2 || fontDirectionHint_ > 2)
    throw Exception("Undefined font direction hint value: " +
                    util::String::number(fontDirectionHint_));
  indexToLocFormat_ = reader.readInt16();
  // Only 0 and 1 are accepted; LocaTable decodes its offsets in the format stored here.
  if (indexToLocFormat_ != 0 && indexToLocFormat_ != 1)
    throw Exception("Unknown index to location format: " + util::String::number(indexToLocFormat_));
  glyphDataFormat_ = reader.readInt16();
  if (glyphDataFormat_ != 0)
    throw Exception("Unknown glyph data format: " + util::String::number(glyphDataFormat_));
}

util::CountedPointer<Block> HeadTable::data() {
  auto block = util::makeCounted<Block>();
  // Four 32-bit fields, two 16-bit fields, two 64-bit dates and nine more 16-bit fields make 54
  // bytes.
  block->reserve(54);
  BlockWriter writer(block);
  writer.writeUInt32(version1);
  writer.writeUInt32(fontRevision_);
  writer.writeUInt32(0);  // checkSumAdjustment
  writer.writeUInt32(magic);
  writer.writeUInt16(flags_);
  writer.writeUInt16(unitsPerEm_);
  writer.writeUInt64(created_);
  writer.writeUInt64(modified_);
  writer.writeInt16(xMin_);
  writer.writeInt16(yMin_);
  writer.writeInt16(xMax_);
  writer.writeInt16(yMax_);
  writer.writeUInt16(macStyle_);
  writer.writeUInt16(lowestRecPPEM_);
  writer.writeInt16(fontDirectionHint_);
  writer.writeInt16(indexToLocFormat_);
  writer.writeInt16(glyphDataFormat_);
  return block;
}

void HeadTable::updateBoundingBox(const BoundingBox &box) noexcept {
  // This only widens. recompute first sets the minima to 32767 and the maxima to -32768, so the
  // first box replaces them entirely.
  xMin_ = std::min(xMin_, box.xMin);
  yMin_ = std::min(yMin_, box.yMin);
  xMax_ = std::max(xMax_, box.xMax);
  yMax_ = std::max(yMax_, box.yMax);
}

void HeadTable::finishRecompute(bool anyOutline, const LocaTable &loca) {
  // Without any outline the inverted start values would remain, so the box is zeroed instead.
  if (!anyOutline) xMin_ = yMin_ = xMax_ = yMax_ = 0;
  // The loca table switches to format 1 when an added offset exceeds 0xFFFF, so the format is
  // copied from it.
  indexToLocFormat_ = loca.format();
}

}  // namespace OpenType
