/*
 * Writes a MarkBasePosFormat1 subtable, with its fields in format order and its two Coverages,
 * MarkArray and BaseArray as linked blocks. Reads one through the reader it shares with
 * MarkMarkPos.
 */
#include "opentype/MarkBasePos.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/OffsetWriter.h"

util::CountedPointer<TableBlock> writeMarkBasePos(std::span<const MarkAttachment> marks,
                                                  std::span<const BaseAttachment> bases, std::uint16_t classCount) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);                                           // PosFormat
  writer.writeOffset(writeCoverage(marks, &MarkAttachment::glyph));  // MarkCoverage
  writer.writeOffset(writeCoverage(bases, &BaseAttachment::glyph));  // BaseCoverage
  writer.writeUInt16(classCount);                                  // ClassCount
  writer.writeOffset(writeMarkArray(marks));
  writer.writeOffset(writeBaseArray(bases, classCount));
  return subtable;
}

DecodedMarkAttachment readMarkBasePos(OpenType::BlockReader subtable) {
  // The two names only label error messages.
  return readMarkAttachment(subtable, "MarkBasePos subtable", "BaseArray table");
}
