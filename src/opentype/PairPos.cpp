/*
 * Encodes and decodes PairPos subtables in both formats and gives their byte sizes. Format 1
 * splits the sorted pairs into runs that share a first glyph, writes one PairSet per run, and
 * fills in the Coverage offset and PairSetCount only once the runs are known. Format 2 writes a
 * Coverage, two ClassDefs and a flat row-major grid of class1Count × class2Count value-record
 * pairs. The size functions use pairValueRecordSize and pairPosFormat2Class1Size, the same helpers
 * as the writers. readPairPos dispatches on PosFormat to one reader per format, and each reader
 * checks both value formats before it reads any records.
 */
#include "opentype/PairPos.h"

#include <algorithm>
#include <vector>

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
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
  // PairSetCount is unknown until the runs have been counted, so its slot is kept as a copy of the
  // writer and skipped.
  OffsetWriter pairSetCountField = writer;
  writer.advance(2);

  auto recordSize = std::uint32_t(pairValueRecordSize(valueFormat1, valueFormat2));
  std::vector<std::uint16_t> firstGlyphs;
  // The pairs must be sorted by first glyph. For example, first glyphs 5,5,7 give the runs [0,2)
  // and [2,3), so two PairSets and firstGlyphs {5,7}. If a glyph appeared in two separate runs, it
  // would be pushed to firstGlyphs twice.
  for (std::size_t start = 0; start < pairs.size();) {
    std::uint16_t firstGlyph = pairs[start].firstGlyph;
    std::size_t end = start;
    while (end < pairs.size() && pairs[end].firstGlyph == firstGlyph) ++end;
    auto pairSet = util::makeCounted<TableBlock>();
    // Reserves exactly the bytes of PairValueCount plus the records of this run.
    pairSet->reserve(2 + recordSize * std::uint32_t(end - start));
    OffsetWriter setWriter(pairSet);
    setWriter.writeUInt16(countField(end - start, "pairs with one first glyph"));  // PairValueCount
    for (std::size_t i = start; i < end; ++i) {
      setWriter.writeUInt16(pairs[i].secondGlyph);  // SecondGlyph
      writeValueRecord(pairs[i].value1, valueFormat1, setWriter);
      writeValueRecord(pairs[i].value2, valueFormat2, setWriter);
    }
    // The PairSet offsets follow in run order, which is also the order of firstGlyphs and so of
    // the Coverage.
    writer.writeOffset(pairSet);
    firstGlyphs.push_back(firstGlyph);
    start = end;
  }
  // Empty pairs give PairSetCount 0 and a Coverage built from no glyphs.
  pairSetCountField.writeUInt16(countField(firstGlyphs.size(), "first glyphs in one pair adjustment"));
  coverageField.writeOffset(writeCoverage(std::span<const std::uint16_t>(firstGlyphs)));
  return subtable;
}

// Example: 3 pairs count 2 + 3 × pairValueRecordSize + 2 + coverageEntrySize bytes.
std::size_t pairSetSize(std::size_t pairCount, std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  // PairValueCount and the records, the offset, the Coverage entry.
  return 2 + pairCount * pairValueRecordSize(valueFormat1, valueFormat2) + 2 + coverageEntrySize;
}

namespace {

// One more than the highest class the ClassDef gives.
std::size_t classCount(std::span<const std::uint16_t> classDef) {
  // The ClassDef is indexed by glyph id. Example: {0,2,1} has highest class 2, which gives 3. An
  // empty ClassDef gives 1, which is class 0 alone.
  return classDef.empty() ? 1 : std::size_t(*std::max_element(classDef.begin(), classDef.end())) + 1;
}

}  // namespace

util::CountedPointer<TableBlock> writePairPosFormat2(std::span<const std::uint16_t> firstGlyphs,
                                                     std::span<const std::uint16_t> classDef1,
                                                     std::span<const std::uint16_t> classDef2,
                                                     std::span<const ValueRecord> values1,
                                                     std::span<const ValueRecord> values2, std::uint16_t valueFormat1,
                                                     std::uint16_t valueFormat2) {
  // The class counts come from the ClassDefs, not from the caller. values1 and values2 must each
  // hold at least class1Count × class2Count records, because the loop reads that many from both.
  std::size_t class1Count = classCount(classDef1), class2Count = classCount(classDef2);
  auto subtable = util::makeCounted<TableBlock>();
  std::size_t class1RecordSize = pairPosFormat2Class1Size(class2Count, valueFormat1, valueFormat2);
  // The 16 bytes are eight two-byte fields: PosFormat, the Coverage offset, the two ValueFormats,
  // the two ClassDef offsets and the two class counts.
  subtable->reserve(std::uint32_t(16 + class1Count * class1RecordSize));
  OffsetWriter writer(subtable);
  writer.writeUInt16(2);  // PosFormat
  writer.writeOffset(writeCoverage(firstGlyphs));
  writer.writeUInt16(valueFormat1);
  writer.writeUInt16(valueFormat2);
  writer.writeOffset(writeClassDef(classDef1));
  writer.writeOffset(writeClassDef(classDef2));
  writer.writeUInt16(countField(class1Count, "first classes in one pair adjustment"));  // Class1Count
  writer.writeUInt16(countField(class2Count, "second classes in one pair adjustment"));  // Class2Count
  // Class1Record: a Class2Record of Value1 and Value2 for each second class
  for (std::size_t i = 0; i < class1Count * class2Count; ++i) {
    writeValueRecord(values1[i], valueFormat1, writer);
    writeValueRecord(values2[i], valueFormat2, writer);
  }
  return subtable;
}

// The class counts are recomputed from the ClassDefs just as writePairPosFormat2 does, so the grid
// counted here is the grid it writes.
std::size_t pairPosFormat2Size(std::size_t firstGlyphCount, std::span<const std::uint16_t> classDef1,
                               std::span<const std::uint16_t> classDef2, std::uint16_t valueFormat1,
                               std::uint16_t valueFormat2) {
  // The fields before the records, the Coverage, the ClassDefs, the records.
  return 16 + coverageHeaderSize + firstGlyphCount * coverageEntrySize + classDefSize(classDef1) +
         classDefSize(classDef2) +
         classCount(classDef1) * pairPosFormat2Class1Size(classCount(classDef2), valueFormat1, valueFormat2);
}

std::size_t pairPosFormat2Class1Size(std::size_t class2Count, std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  // Example: class2Count 4 gives 4 × (valueRecordSize(valueFormat1) +
  // valueRecordSize(valueFormat2)).
  return class2Count * (valueRecordSize(valueFormat1) + valueRecordSize(valueFormat2));
}

namespace {

// start stays at PosFormat, the base for every offset, while subtable moves past the fields.
DecodedPairPosFormat1 readPairPosFormat1(OpenType::BlockReader subtable, const OpenType::BlockReader &start) {
  std::vector<std::uint16_t> firstGlyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  DecodedPairPosFormat1 decoded;
  decoded.valueFormat1 = subtable.readUInt16();  // ValueFormat1
  decoded.valueFormat2 = subtable.readUInt16();  // ValueFormat2
  // Both formats are checked before pairValueRecordSize and readValueRecord use them.
  checkValueFormat("PairPos subtable", start, decoded.valueFormat1);
  checkValueFormat("PairPos subtable", start, decoded.valueFormat2);
  std::uint16_t pairSetCount = subtable.readUInt16();
  checkCoveredRecords("PairPos subtable", start, pairSetCount, firstGlyphs.size(), "pair sets");
  auto recordSize = std::uint32_t(pairValueRecordSize(decoded.valueFormat1, decoded.valueFormat2));
  // The loop reads one PairSet offset per Coverage glyph. The pairs therefore come out grouped by
  // first glyph in Coverage order, with second glyphs in the order each set stores them.
  for (std::uint16_t firstGlyph : firstGlyphs) {
    OpenType::BlockReader pairSet = followOffset(start, subtable.readUInt16(), "PairSet table");
    std::uint16_t pairValueCount = pairSet.readUInt16();
    // The record count is checked against the PairSet's bytes before space is reserved for it.
    checkArray(pairSet, pairValueCount, recordSize);
    reserveDecoded(decoded.pairs, pairValueCount);
    for (std::uint16_t i = 0; i < pairValueCount; ++i) {
      PairAdjustment &pair = decoded.pairs.emplace_back();
      pair.firstGlyph = firstGlyph;
      pair.secondGlyph = pairSet.readUInt16();  // SecondGlyph
      pair.value1 = readValueRecord(pairSet, decoded.valueFormat1);
      pair.value2 = readValueRecord(pairSet, decoded.valueFormat2);
    }
  }
  return decoded;
}

DecodedPairPosFormat2 readPairPosFormat2(OpenType::BlockReader subtable, const OpenType::BlockReader &start) {
  DecodedPairPosFormat2 decoded;
  decoded.coverage = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  decoded.valueFormat1 = subtable.readUInt16();  // ValueFormat1
  decoded.valueFormat2 = subtable.readUInt16();  // ValueFormat2
  checkValueFormat("PairPos subtable", start, decoded.valueFormat1);
  checkValueFormat("PairPos subtable", start, decoded.valueFormat2);
  decoded.classDef1 = readClassDef(followOffset(start, subtable.readUInt16(), "ClassDef1 table"));
  decoded.classDef2 = readClassDef(followOffset(start, subtable.readUInt16(), "ClassDef2 table"));
  // The class counts are kept as stored and are not compared with the ClassDefs.
  decoded.class1Count = subtable.readUInt16();
  decoded.class2Count = subtable.readUInt16();
  // Records of no values take no bytes, however many classes there are.
  if (decoded.valueFormat1 == 0 && decoded.valueFormat2 == 0) return decoded;
  // The product fits in 32 bits: at most 65535 × 65535 = 4294836225.
  std::uint32_t count = std::uint32_t(decoded.class1Count) * decoded.class2Count;
  auto recordSize = std::uint32_t(valueRecordSize(decoded.valueFormat1) + valueRecordSize(decoded.valueFormat2));
  checkArray(subtable, count, recordSize);
  reserveDecoded(decoded.values1, count);
  reserveDecoded(decoded.values2, count);
  // Class1Record: a Class2Record of Value1 and Value2 for each second class
  for (std::uint32_t i = 0; i < count; ++i) {
    decoded.values1.push_back(readValueRecord(subtable, decoded.valueFormat1));
    decoded.values2.push_back(readValueRecord(subtable, decoded.valueFormat2));
  }
  return decoded;
}

}  // namespace

std::variant<DecodedPairPosFormat1, DecodedPairPosFormat2> readPairPos(OpenType::BlockReader subtable) {
  // A copy of the reader at PosFormat, passed on as the base for the offsets that follow.
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // PosFormat
  if (format == 1) return readPairPosFormat1(subtable, start);
  if (format == 2) return readPairPosFormat2(subtable, start);
  throwUnknownFormat("PairPos subtable", start, format);
}
