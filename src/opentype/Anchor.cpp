/*
 * Writes AnchorFormat1 and AnchorFormat2 tables, reads Anchor tables of formats 1 to 3, and counts
 * anchors of equal bytes once. writeAnchorFormat2 hands the caller a writer standing at
 * AnchorPoint, so the point number can be written once it is known. DistinctAnchors packs an
 * anchor's bytes into a 64-bit key and reports how many bytes a new anchor adds.
 */
#include "opentype/Anchor.h"

#include "opentype/Decoding.h"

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
  // The copy is taken before the placeholder is written, so the caller's writer stands at the
  // AnchorPoint field.
  anchorPointField = writer;
  writer.writeUInt16(0);  // AnchorPoint
  return anchor;
}

std::size_t DistinctAnchors::add(const TableBlock &anchor) {
  // The formats written here are at most 8 bytes, which make the key; its
  // leading AnchorFormat, never 0, tells keys of different lengths apart.
  if (anchor.size() > 8) return anchor.size();
  std::uint64_t key = 0;
  // Each byte shifts the key left by 8. A 6-byte format-1 anchor fills the low 48 bits, with its
  // 00 01 format bytes on top.
  for (std::uint32_t i = 0; i < anchor.size(); ++i) key = key << 8 | anchor.bytes()[i];
  // insert reports false for a key already seen, so a repeat adds 0 bytes.
  return seen_.insert(key).second ? anchor.size() : 0;
}

DecodedAnchor readAnchor(OpenType::BlockReader anchor) {
  const OpenType::BlockReader start = anchor;
  DecodedAnchor decoded;
  decoded.format = anchor.readUInt16();  // AnchorFormat
  if (decoded.format < 1 || decoded.format > 3) throwUnknownFormat("Anchor table", start, decoded.format);
  decoded.x = anchor.readInt16();  // XCoordinate
  decoded.y = anchor.readInt16();  // YCoordinate
  if (decoded.format == 2) decoded.anchorPoint = anchor.readUInt16();  // AnchorPoint
  if (decoded.format == 3) {
    std::uint16_t xDevice = anchor.readUInt16();  // XDeviceTableOffset
    std::uint16_t yDevice = anchor.readUInt16();  // YDeviceTableOffset
    // Only whether a device offset is set is kept; the device tables are not followed.
    decoded.hasDevice = xDevice != 0 || yDevice != 0;
  }
  return decoded;
}

std::optional<DecodedAnchor> readAnchorAt(const OpenType::BlockReader &from, std::uint16_t offset) {
  // A NULL offset names no anchor and is not followed.
  if (offset == 0) return std::nullopt;
  return readAnchor(followOffset(from, offset, "Anchor table"));
}
