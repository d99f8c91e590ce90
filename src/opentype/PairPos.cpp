#include "opentype/PairPos.h"

#include <vector>

#include "opentype/Coverage.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

// A PairValueRecord: SecondGlyph, Value1, Value2.
std::size_t pairValueRecordSize(std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  return 2 + valueRecordSize(valueFormat1) + valueRecordSize(valueFormat2);
}

}  // namespace

util::CountedPointer<TableBlock> writePairPosFormat1(std::span<const PairAdjustment> pairs,
                                                     std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // PosFormat
  // The Coverage offset comes first in the subtable but is linked last,
  // after the PairSets.
  OffsetWriter coverageField = writer;
  writer.advance(2);
  writer.writeUInt16(valueFormat1);
  writer.writeUInt16(valueFormat2);
  OffsetWriter pairSetCountField = writer;
  writer.advance(2);

  auto recordSize = std::uint32_t(pairValueRecordSize(valueFormat1, valueFormat2));
  std::vector<std::uint16_t> firstGlyphs;
  for (std::size_t start = 0; start < pairs.size();) {
    std::uint16_t firstGlyph = pairs[start].firstGlyph;
    std::size_t end = start;
    while (end < pairs.size() && pairs[end].firstGlyph == firstGlyph) ++end;
    auto pairSet = util::makeCounted<TableBlock>();
    pairSet->reserve(2 + recordSize * std::uint32_t(end - start));
    OffsetWriter setWriter(pairSet);
    setWriter.writeUInt16(countField(end - start, "pairs with one first glyph"));  // PairValueCount
    for (std::size_t i = start; i < end; ++i) {
      setWriter.writeUInt16(pairs[i].secondGlyph);  // SecondGlyph
      writeValueRecord(pairs[i].value1, valueFormat1, setWriter);
      writeValueRecord(pairs[i].value2, valueFormat2, setWriter);
    }
    writer.writeOffset(pairSet);
    firstGlyphs.push_back(firstGlyph);
    start = end;
  }
  pairSetCountField.writeUInt16(countField(firstGlyphs.size(), "first glyphs in one pair adjustment"));
  coverageField.writeOffset(writeCoverage(std::span<const std::uint16_t>(firstGlyphs)));
  return subtable;
}

std::size_t pairSetSize(std::size_t pairCount, std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  // PairValueCount and the records, the offset, the Coverage entry.
  return 2 + pairCount * pairValueRecordSize(valueFormat1, valueFormat2) + 2 + coverageEntrySize;
}
