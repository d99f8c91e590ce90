/*
 * Writes SinglePos subtables in Format 1, with one value shared by a whole Coverage, and in Format
 * 2, with one value per glyph. It reads both formats into the same per-glyph list. Both writers
 * start with PosFormat, the Coverage offset and ValueFormat; Format 2 then adds ValueCount and its
 * records. The reader reads that shared prefix once and branches on the format only for the
 * values.
 */
#include "opentype/SinglePos.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeSinglePosFormat1(std::span<const std::uint16_t> glyphs,
                                                       std::uint16_t valueFormat, const ValueRecord &value) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // PosFormat
  writer.writeOffset(writeCoverage(glyphs));
  writer.writeUInt16(valueFormat);
  // The single value follows ValueFormat directly, with no count.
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
  // ValueCount comes from values and the Coverage from glyphs, so values must have one record per
  // glyph, in the glyphs' order.
  writer.writeUInt16(countField(values.size(), "values in one single adjustment"));  // ValueCount
  for (const ValueRecord &value : values) writeValueRecord(value, valueFormat, writer);
  return subtable;
}

std::size_t singlePosFormat2GlyphSize(std::uint16_t valueFormat) {
  // The header bytes are counted separately in singlePosFormat2HeaderSize.
  return valueRecordSize(valueFormat) + coverageEntrySize;
}

DecodedSinglePos readSinglePos(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // PosFormat
  if (format != 1 && format != 2) throwUnknownFormat("SinglePos subtable", start, format);
  std::vector<std::uint16_t> glyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  DecodedSinglePos decoded;
  decoded.valueFormat = subtable.readUInt16();  // ValueFormat
  checkValueFormat("SinglePos subtable", start, decoded.valueFormat);
  reserveDecoded(decoded.values, glyphs.size());
  // The value is read once and copied to every glyph, so Format 1 decodes to the same shape as
  // Format 2. Example: a Coverage of 3 glyphs gives 3 GlyphValues with equal values.
  if (format == 1) {
    ValueRecord value = readValueRecord(subtable, decoded.valueFormat);  // Value
    for (std::uint16_t glyph : glyphs) decoded.values.push_back({glyph, value});
    return decoded;
  }
  std::uint16_t valueCount = subtable.readUInt16();
  checkCoveredRecords("SinglePos subtable", start, valueCount, glyphs.size(), "values");
  // One record is read per Coverage glyph, after ValueCount has been checked against the Coverage.
  for (std::uint16_t glyph : glyphs) decoded.values.push_back({glyph, readValueRecord(subtable, decoded.valueFormat)});
  return decoded;
}
