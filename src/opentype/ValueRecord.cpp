/*
 * Writes, reads, sizes and orders positioning ValueRecords, whose fields are present only where
 * the ValueFormat sets their bit. Fields always appear in the same order: X placement, Y
 * placement, X advance, Y advance, then the four device offsets. checkValueFormat rejects the
 * reserved high bits, which would make a record's size unknown.
 */
#include "opentype/ValueRecord.h"

#include <bit>

#include "opentype/Decoding.h"
#include "sfnt/Block.h"

void writeValueRecord(const ValueRecord &record, std::uint16_t valueFormat, OpenType::BlockWriter &writer) {
  if (valueFormat & ValueRecord::XPlacementBit) writer.writeInt16(record.XPlacement);
  if (valueFormat & ValueRecord::YPlacementBit) writer.writeInt16(record.YPlacement);
  if (valueFormat & ValueRecord::XAdvanceBit) writer.writeInt16(record.XAdvance);
  if (valueFormat & ValueRecord::YAdvanceBit) writer.writeInt16(record.YAdvance);
}

// For example, 0x0005 (XPlacement and XAdvance) gives 4 bytes. Device bits 0x10 to 0x80 also add 2
// bytes each, as each is one 16-bit field.
std::size_t valueRecordSize(std::uint16_t valueFormat) { return 2 * std::size_t(std::popcount(valueFormat)); }

// The first field that differs decides, so (0,0,5,0) < (0,1,0,0) because YPlacement is compared
// before XAdvance.
bool operator<(const ValueRecord &a, const ValueRecord &b) {
  if (a.XPlacement != b.XPlacement) return a.XPlacement < b.XPlacement;
  if (a.YPlacement != b.YPlacement) return a.YPlacement < b.YPlacement;
  if (a.XAdvance != b.XAdvance) return a.XAdvance < b.XAdvance;
  return a.YAdvance < b.YAdvance;
}

bool operator>(const ValueRecord &a, const ValueRecord &b) { return b < a; }

ValueRecord readValueRecord(OpenType::BlockReader &reader, std::uint16_t valueFormat) {
  ValueRecord record;
  // Only the four value bits are kept here; a device bit is added below only when its offset is
  // not NULL.
  record.format = valueFormat & 0x000F;
  if (valueFormat & ValueRecord::XPlacementBit) record.XPlacement = reader.readInt16();
  if (valueFormat & ValueRecord::YPlacementBit) record.YPlacement = reader.readInt16();
  if (valueFormat & ValueRecord::XAdvanceBit) record.XAdvance = reader.readInt16();
  if (valueFormat & ValueRecord::YAdvanceBit) record.YAdvance = reader.readInt16();
  // XPlaDeviceOffset, YPlaDeviceOffset, XAdvDeviceOffset, YAdvDeviceOffset
  for (std::uint16_t bit = 0x0010; bit <= 0x0080; bit <<= 1)
    if ((valueFormat & bit) && reader.readUInt16() != 0) record.format |= bit;
  return record;
}

void checkValueFormat(const char *what, const OpenType::BlockReader &at, std::uint16_t valueFormat) {
  // Bits 0 to 7 are the eight known fields; any bit from 8 to 15 is reserved.
  if (valueFormat & 0xFF00)
    throwMalformed(what, at, "ValueFormat 0x" + util::String::number(valueFormat, 16, 4) + " sets reserved bits");
}
