/*
 * Writes, sizes and reads a MarkLigPosFormat1 subtable. It differs from MarkBasePos in giving each
 * ligature a LigatureAttach table with one anchor record per component. Writing reuses the shared
 * MarkArray writer and builds the LigatureArray here. Reading reuses readMarkArray, then follows
 * the LigatureArray, LigatureAttach and anchor offsets in turn, each counted from the table that
 * holds it.
 */
#include "opentype/MarkLigPos.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"
#include "serializer/OffsetWriter.h"

namespace {

// LigatureAttach: a ComponentRecord of classCount anchors per component.
util::CountedPointer<TableBlock> writeLigatureAttach(const LigatureAttachment &ligature, std::uint16_t classCount) {
  auto attach = util::makeCounted<TableBlock>();
  OffsetWriter writer(attach);
  writer.writeUInt16(countField(ligature.components.size(), "components in one ligature"));  // ComponentCount
  // Each component's anchors are indexed by class, so each component needs at least classCount
  // entries; every ligature's records are classCount offsets wide.
  for (const auto &anchors : ligature.components)
    for (std::uint16_t markClass = 0; markClass < classCount; ++markClass)
      writer.writeOffset(anchors[markClass]);  // LigatureAnchor
  return attach;
}

}  // namespace

util::CountedPointer<TableBlock> writeMarkLigPos(std::span<const MarkAttachment> marks,
                                                 std::span<const LigatureAttachment> ligatures,
                                                 std::uint16_t classCount) {
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);                                                   // PosFormat
  writer.writeOffset(writeCoverage(marks, &MarkAttachment::glyph));          // MarkCoverage
  writer.writeOffset(writeCoverage(ligatures, &LigatureAttachment::glyph));  // LigatureCoverage
  writer.writeUInt16(classCount);                                          // ClassCount
  writer.writeOffset(writeMarkArray(marks));

  // LigatureAttach offsets are written through arrayWriter, so they count from the LigatureArray,
  // not from the subtable.
  auto ligatureArray = util::makeCounted<TableBlock>();
  OffsetWriter arrayWriter(ligatureArray);
  arrayWriter.writeUInt16(countField(ligatures.size(), "ligatures in one mark attachment"));  // LigatureCount
  for (const LigatureAttachment &ligature : ligatures)
    arrayWriter.writeOffset(writeLigatureAttach(ligature, classCount));  // LigatureAttach
  writer.writeOffset(ligatureArray);
  return subtable;
}

// Unlike in baseRecordSize, an empty anchor slot costs only its 2-byte offset. Example: two
// components with two classes, one slot empty and three new 6-byte anchors give coverageEntrySize
// + 4 + 8 + 18.
std::size_t ligatureAttachSize(const LigatureAttachment &ligature, DistinctAnchors &distinct) {
  // The Coverage entry, the LigatureAttach offset and its ComponentCount.
  std::size_t size = coverageEntrySize + 2 + 2;
  for (const auto &anchors : ligature.components)
    for (const util::CountedPointer<TableBlock> &anchor : anchors)
      size += 2 + (anchor ? distinct.add(*anchor) : 0);  // LigatureAnchor, NULL for a component without one
  return size;
}

// The bytes one mark class adds across a ligature's components: a 2-byte offset for each
// component, plus the anchor's full size where there is one, with no sharing counted. Three
// components with 6-byte anchors on two of them give 6 + 12 = 18.
std::size_t classAnchorsSize(const LigatureAttachment &ligature, std::uint16_t markClass) {
  std::size_t size = 0;
  for (const auto &anchors : ligature.components) size += 2 + (anchors[markClass] ? anchors[markClass]->size() : 0);
  return size;
}

DecodedMarkLigPos readMarkLigPos(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  std::uint16_t format = subtable.readUInt16();  // PosFormat
  if (format != 1) throwUnknownFormat("MarkLigPos subtable", start, format);
  // MarkCoverage, LigatureCoverage
  std::vector<std::uint16_t> markGlyphs = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  std::vector<std::uint16_t> ligatureGlyphs =
      readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
  DecodedMarkLigPos decoded;
  decoded.classCount = subtable.readUInt16();  // ClassCount
  decoded.marks = readMarkArray(followOffset(start, subtable.readUInt16(), "MarkArray table"), markGlyphs);

  const OpenType::BlockReader arrayStart = followOffset(start, subtable.readUInt16(), "LigatureArray table");
  OpenType::BlockReader array = arrayStart;
  std::uint16_t ligatureCount = array.readUInt16();
  // Ligatures past the Coverage's glyphs are left unread; each covered glyph takes the
  // LigatureAttach offset at its own index.
  checkCoveredRecords("LigatureArray table", arrayStart, ligatureCount, ligatureGlyphs.size(), "ligatures");
  reserveDecoded(decoded.ligatures, ligatureGlyphs.size());
  for (std::uint16_t glyph : ligatureGlyphs) {
    // LigatureAttach: ComponentCount, then a ComponentRecord of ClassCount
    // anchor offsets, from the LigatureAttach, for each component.
    const OpenType::BlockReader attachStart = followOffset(arrayStart, array.readUInt16(), "LigatureAttach table");
    OpenType::BlockReader attach = attachStart;
    std::uint16_t componentCount = attach.readUInt16();
    // A ComponentRecord is 2 * ClassCount bytes, and all of them are checked and charged at once:
    // 4 components with 3 classes make 24 bytes.
    checkArray(attach, componentCount, 2 * std::uint32_t(decoded.classCount));
    DecodedLigatureAnchors &ligature = decoded.ligatures.emplace_back(DecodedLigatureAnchors{glyph, {}});
    reserveDecoded(ligature.components, componentCount);
    for (std::uint16_t component = 0; component < componentCount; ++component) {
      auto &anchors = ligature.components.emplace_back();
      reserveDecoded(anchors, decoded.classCount);
      // Anchor offsets count from attachStart, the start of the LigatureAttach, not from the
      // reader as it moves.
      for (std::uint16_t markClass = 0; markClass < decoded.classCount; ++markClass)
        anchors.push_back(readAnchorAt(attachStart, attach.readUInt16()));  // LigatureAnchor
    }
  }
  return decoded;
}
