#include "opentype/Context.h"

#include "opentype/Coverage.h"
#include "serializer/CountField.h"

ContextSubtable writeContextFormat3(std::span<const std::vector<std::uint16_t>> input) {
  ContextSubtable subtable{util::makeCounted<TableBlock>(), {}, {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(3);                                                     // format
  writer.writeUInt16(countField(input.size(), "glyph lists in one context"));  // GlyphCount
  subtable.lookupCountField = writer;
  writer.writeUInt16(0);  // SubstCount or PosCount, written with the records
  for (const auto &glyphs : input) writer.writeOffset(writeCoverage(glyphs));
  subtable.lookupRecords = writer;
  return subtable;
}

void writeSequenceLookupRecords(ContextSubtable &subtable, std::span<const SequenceLookupRecord> records) {
  subtable.lookupCountField.writeUInt16(countField(records.size(), "lookup records in one context"));
  for (const SequenceLookupRecord &record : records) {
    subtable.lookupRecords.writeUInt16(record.sequenceIndex);    // SequenceIndex
    subtable.lookupRecords.writeUInt16(record.lookupListIndex);  // LookupListIndex
  }
}
