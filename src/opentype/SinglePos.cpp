#include "opentype/SinglePos.h"

#include "opentype/Coverage.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeSinglePosFormat1(std::span<const std::uint16_t> glyphs,
                                                       std::uint16_t valueFormat, const ValueRecord &value) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // PosFormat
  writer.writeOffset(writeCoverage(glyphs));
  writer.writeUInt16(valueFormat);
  writeValueRecord(value, valueFormat, writer);
  return subtable;
}

util::CountedPointer<TableBlock> writeSinglePosFormat2(std::span<const std::uint16_t> glyphs,
                                                       std::uint16_t valueFormat,
                                                       std::span<const ValueRecord> values) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(2);  // PosFormat
  writer.writeOffset(writeCoverage(glyphs));
  writer.writeUInt16(valueFormat);
  writer.writeUInt16(countField(values.size(), "values in one single adjustment"));  // ValueCount
  for (const ValueRecord &value : values) writeValueRecord(value, valueFormat, writer);
  return subtable;
}

std::size_t singlePosFormat2GlyphSize(std::uint16_t valueFormat) {
  return valueRecordSize(valueFormat) + coverageEntrySize;
}
