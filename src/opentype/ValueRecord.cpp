#include "opentype/ValueRecord.h"

#include <bit>

#include "sfnt/Block.h"

void writeValueRecord(const ValueRecord &record, std::uint16_t valueFormat, OpenType::BlockWriter &writer) {
  if (valueFormat & ValueRecord::XPlacementBit) writer.writeInt16(record.XPlacement);
  if (valueFormat & ValueRecord::YPlacementBit) writer.writeInt16(record.YPlacement);
  if (valueFormat & ValueRecord::XAdvanceBit) writer.writeInt16(record.XAdvance);
  if (valueFormat & ValueRecord::YAdvanceBit) writer.writeInt16(record.YAdvance);
}

std::size_t valueRecordSize(std::uint16_t valueFormat) { return 2 * std::size_t(std::popcount(valueFormat)); }

bool operator<(const ValueRecord &a, const ValueRecord &b) {
  if (a.XPlacement != b.XPlacement) return a.XPlacement < b.XPlacement;
  if (a.YPlacement != b.YPlacement) return a.YPlacement < b.YPlacement;
  if (a.XAdvance != b.XAdvance) return a.XAdvance < b.XAdvance;
  return a.YAdvance < b.YAdvance;
}

bool operator>(const ValueRecord &a, const ValueRecord &b) { return b < a; }
