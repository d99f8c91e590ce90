/*
 * Writes single anchor tables, one of each format, as blocks with no links.
 */
#include "lookups/Anchor.h"

util::CountedPointer<TableBlock> writeAnchorFormat1(std::int16_t x, std::int16_t y) {
  auto anchor = util::makeCounted<TableBlock>();
  OffsetWriter writer(anchor);
  writer.writeUInt16(1);  // AnchorFormat
  writer.writeInt16(x);   // XCoordinate
  writer.writeInt16(y);   // YCoordinate
  return anchor;
}

util::CountedPointer<TableBlock> writeAnchorFormat2(std::int16_t x, std::int16_t y, OffsetWriter &anchorPointField) {
  auto anchor = util::makeCounted<TableBlock>();
  OffsetWriter writer(anchor);
  writer.writeUInt16(2);  // AnchorFormat
  writer.writeInt16(x);   // XCoordinate
  writer.writeInt16(y);   // YCoordinate
  // The copy stands at the AnchorPoint field, so a later write through it replaces the 0 written
  // next.
  anchorPointField = writer;
  writer.writeUInt16(0);  // AnchorPoint
  return anchor;
}
