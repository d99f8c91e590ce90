/*
 * Holds what the mark attachment subtables share: writing a MarkArray and a BaseArray-shaped array
 * of anchor offsets per class, estimating the bytes a mark or a base adds, and reading a MarkArray
 * and a whole MarkBasePos or MarkMarkPos subtable. Reading pairs records with Coverage glyphs by
 * index and resolves anchor offsets from the start of the array that holds them.
 */
#include "opentype/MarkArray.h"

#include "opentype/Decoding.h"

#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeMarkArray(std::span<const MarkAttachment> marks) {
  auto array = util::makeCounted<TableBlock>();
  OffsetWriter writer(array);
  writer.writeUInt16(countField(marks.size(), "marks in one mark attachment"));  // MarkCount
  for (const MarkAttachment &mark : marks) {
    writer.writeUInt16(mark.markClass);  // MarkClass
    writer.writeOffset(mark.anchor);     // MarkAnchor
  }
  return array;
}

// Each base writes exactly classCount offsets indexed into base.anchors, so each base needs at
// least classCount anchors; records follow the bases in the order given.
util::CountedPointer<TableBlock> writeBaseArray(std::span<const BaseAttachment> bases, std::uint16_t classCount) {
  auto array = util::makeCounted<TableBlock>();
  OffsetWriter writer(array);
  writer.writeUInt16(countField(bases.size(), "bases in one mark attachment"));  // BaseCount
  for (const BaseAttachment &base : bases)
    for (std::uint16_t markClass = 0; markClass < classCount; ++markClass)
      writer.writeOffset(base.anchors[markClass]);  // BaseAnchor
  return array;
}

// The anchor is dereferenced and counted in full, so it must not be empty: a 6-byte anchor adds
// coverageEntrySize + 10.
std::size_t markRecordSize(const MarkAttachment &mark) {
  // The Coverage entry, MarkClass and the MarkAnchor offset.
  return coverageEntrySize + 4 + mark.anchor->size();
}

std::size_t baseRecordSize(std::span<const util::CountedPointer<TableBlock>> anchors, DistinctAnchors &distinct) {
  std::size_t size = coverageEntrySize;
  // Each anchor always costs its 2-byte offset, and its bytes only when distinct.add finds them
  // new, so an anchor shared by several bases is counted once.
  for (const util::CountedPointer<TableBlock> &anchor : anchors) size += 2 + distinct.add(*anchor);  // BaseAnchor
  return size;
}

std::vector<DecodedMark> readMarkArray(OpenType::BlockReader array, const std::vector<std::uint16_t> &glyphs) {
  const OpenType::BlockReader start = array;
  std::uint16_t markCount = array.readUInt16();
  checkCoveredRecords("MarkArray table", start, markCount, glyphs.size(), "marks");
  // A MarkRecord is 4 bytes, MarkClass and MarkAnchor. Only one record per Coverage glyph is
  // checked and read; any records beyond that are left alone.
  checkArray(array, std::uint32_t(glyphs.size()), 4);
  std::vector<DecodedMark> marks;
  reserveDecoded(marks, glyphs.size());
  for (std::uint16_t glyph : glyphs) {
    std::uint16_t markClass = array.readUInt16();  // MarkClass
    marks.push_back({glyph, markClass, readAnchorAt(start, array.readUInt16())});  // MarkAnchor
  }
  return marks;
}

DecodedMarkAttachment readMarkAttachment(OpenType::BlockReader subtable, const char *subtableName,
                                         const char *baseArrayName) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // PosFormat
  if (format != 1) throwUnknownFormat(subtableName, start, format);
  // MarkCoverage (Mark1Coverage), BaseCoverage (Mark2Coverage)
  std::vector<std::uint16_t> markGlyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::vector<std::uint16_t> baseGlyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  DecodedMarkAttachment decoded;
  // ClassCount is read before the arrays because it sets the size of a BaseRecord. With 3 classes
  // and 5 bases, checkArray covers 5 records of 6 bytes, 30 bytes in all; with 0 classes every
  // record is empty.
  decoded.classCount = subtable.readUInt16();  // ClassCount
  decoded.marks = readMarkArray(followOffset(start, subtable.readUInt16(), "MarkArray table"), markGlyphs);

  // BaseArray or Mark2Array: BaseCount, then a record of ClassCount anchor
  // offsets, from the array, for each base.
  const OpenType::BlockReader arrayStart = followOffset(start, subtable.readUInt16(), baseArrayName);
  OpenType::BlockReader array = arrayStart;
  std::uint16_t baseCount = array.readUInt16();
  checkCoveredRecords(baseArrayName, arrayStart, baseCount, baseGlyphs.size(), "records");
  checkArray(array, std::uint32_t(baseGlyphs.size()), 2 * std::uint32_t(decoded.classCount));
  reserveDecoded(decoded.bases, baseGlyphs.size());
  for (std::uint16_t glyph : baseGlyphs) {
    DecodedBase &base = decoded.bases.emplace_back(DecodedBase{glyph, {}});
    reserveDecoded(base.anchors, decoded.classCount);
    for (std::uint16_t markClass = 0; markClass < decoded.classCount; ++markClass)
      base.anchors.push_back(readAnchorAt(arrayStart, array.readUInt16()));  // BaseAnchor
  }
  return decoded;
}
