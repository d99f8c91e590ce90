#include "opentype/MarkArray.h"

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

util::CountedPointer<TableBlock> writeBaseArray(std::span<const BaseAttachment> bases, std::uint16_t classCount) {
  auto array = util::makeCounted<TableBlock>();
  OffsetWriter writer(array);
  writer.writeUInt16(countField(bases.size(), "bases in one mark attachment"));  // BaseCount
  for (const BaseAttachment &base : bases)
    for (std::uint16_t markClass = 0; markClass < classCount; ++markClass)
      writer.writeOffset(base.anchors[markClass]);  // BaseAnchor
  return array;
}

std::size_t markRecordSize(const MarkAttachment &mark) {
  // The Coverage entry, MarkClass and the MarkAnchor offset.
  return coverageEntrySize + 4 + mark.anchor->size();
}

std::size_t baseRecordSize(std::span<const util::CountedPointer<TableBlock>> anchors, DistinctAnchors &distinct) {
  std::size_t size = coverageEntrySize;
  for (const util::CountedPointer<TableBlock> &anchor : anchors) size += 2 + distinct.add(*anchor);  // BaseAnchor
  return size;
}
