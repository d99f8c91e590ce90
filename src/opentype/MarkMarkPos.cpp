/*
 * Builds and reads MarkMarkPosFormat1 subtables. The writer emits the header fields in their
 * stored order and links the two Coverages and the two arrays through OffsetWriter, using the same
 * array writers as the other mark attachments. The reader hands the whole parse to
 * readMarkAttachment and names the second array "Mark2Array table" for its errors.
 */
#include "opentype/MarkMarkPos.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeMarkMarkPos(std::span<const MarkAttachment> marks,
                                                  std::span<const BaseAttachment> baseMarks,
                                                  std::uint16_t classCount) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);                                               // PosFormat
  writer.writeOffset(writeCoverage(marks, &MarkAttachment::glyph));      // Mark1Coverage
  writer.writeOffset(writeCoverage(baseMarks, &BaseAttachment::glyph));  // Mark2Coverage
  writer.writeUInt16(classCount);                                      // ClassCount
  writer.writeOffset(writeMarkArray(marks));                           // Mark1Array
  // Each baseMarks entry is written as a row of classCount anchors, so classCount must be the
  // number of classes the marks use.
  writer.writeOffset(writeBaseArray(baseMarks, classCount));           // Mark2Array
  return subtable;
}

DecodedMarkAttachment readMarkMarkPos(OpenType::BlockReader subtable) {
  return readMarkAttachment(subtable, "MarkMarkPos subtable", "Mark2Array table");
}
