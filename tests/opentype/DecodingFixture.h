#pragma once

// Structures written field by field for the readers: bytes in hex and
// offsets to other structures, laid out into one table by the serializer, so
// that a test gives the fields of the format and not the positions.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opentype/AlternateSubst.h"
#include "opentype/Anchor.h"
#include "opentype/ClassDef.h"
#include "opentype/Context.h"
#include "opentype/CursivePos.h"
#include "opentype/LigatureSubst.h"
#include "opentype/MarkArray.h"
#include "opentype/MarkLigPos.h"
#include "opentype/MultipleSubst.h"
#include "opentype/PairPos.h"
#include "opentype/ReverseChainSingleSubst.h"
#include "opentype/SinglePos.h"
#include "opentype/SingleSubst.h"
#include "opentype/ValueRecord.h"

#include "serializer/BlockGraphTable.h"
#include "serializer/OffsetWriter.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "support/FontBuilder.h"
#include "util/CountedPointer.h"

namespace fixture {

// Fields of a structure: hex digits ("0001 0002"), or an offset to another
// structure (to, to32). A NULL offset is written as its hex digits.
struct Field {
  Field(const char *hexDigits) : hex(hexDigits) {}  // NOLINT: hex converts implicitly
  std::string hex;
  util::CountedPointer<TableBlock> child;
  bool wide = false;
};

inline Field to(util::CountedPointer<TableBlock> child) {
  Field field("");
  field.child = std::move(child);
  return field;
}

inline Field to32(util::CountedPointer<TableBlock> child) {
  Field field = to(std::move(child));
  field.wide = true;
  return field;
}

inline util::CountedPointer<TableBlock> structure(std::initializer_list<Field> fields) {
  auto block = util::makeCounted<TableBlock>();
  OffsetWriter writer(block);
  for (const Field &field : fields) {
    if (field.child && field.wide)
      writer.writeOffset32(field.child);
    else if (field.child)
      writer.writeOffset(field.child);
    else
      for (char byte : bytes(field.hex)) writer.writeUInt8(std::uint8_t(byte));
  }
  return block;
}

// The table the structure and all it points to are laid out into, the
// structure first.
inline util::CountedPointer<OpenType::Block> laidOut(util::CountedPointer<TableBlock> root) {
  BlockGraphTable table(nullptr, "GSUB");
  table.addBlock(std::move(root));
  return table.data();
}

// A reader standing at the structure, laid out behind a header that points
// to it: the structure does not start the table, so positions taken for
// offsets from the table's start show.
inline OpenType::BlockReader readerAt(util::CountedPointer<TableBlock> subtable) {
  auto table = laidOut(structure({"ABCD", to(std::move(subtable))}));
  OpenType::BlockReader header(table, 2);
  return OpenType::BlockReader(table, header.readUInt16());
}

// Decoded structures as short texts, to compare with what a test expects:
//   glyphs               "5 6 7"
//   classes              "5=1 6=2"
//   a value record       "<XPlacement,YPlacement,XAdvance,YAdvance/format>", the format in hex
//   an anchor            "(x,y)", "(x,y:point)" for Format 2, "(x,y device)" or
//                        "(x,y format3)" for Format 3; "-" for none
//   single substitution  "5>7 6>8"
//   sequences, sets      "5>1,2 6>3"
//   ligatures            "5+6+7>20"
inline std::string text(const std::vector<std::uint16_t> &glyphs) {
  std::string result;
  for (std::uint16_t glyph : glyphs) result += (result.empty() ? "" : " ") + std::to_string(glyph);
  return result;
}

inline std::string list(const std::vector<std::uint16_t> &glyphs) {
  std::string result;
  for (std::uint16_t glyph : glyphs) result += (result.empty() ? "" : ",") + std::to_string(glyph);
  return result;
}

inline std::string text(const std::vector<ClassedGlyph> &classes) {
  std::string result;
  for (const ClassedGlyph &entry : classes)
    result += (result.empty() ? "" : " ") + std::to_string(entry.glyph) + "=" + std::to_string(entry.glyphClass);
  return result;
}

inline std::string text(const ValueRecord &value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string format;
  for (int shift = 12; shift >= 0; shift -= 4) format += digits[(value.format >> shift) & 15];
  return "<" + std::to_string(value.XPlacement) + "," + std::to_string(value.YPlacement) + "," +
         std::to_string(value.XAdvance) + "," + std::to_string(value.YAdvance) + "/" + format + ">";
}

inline std::string text(const std::optional<DecodedAnchor> &anchor) {
  if (!anchor) return "-";
  std::string result = "(" + std::to_string(anchor->x) + "," + std::to_string(anchor->y);
  if (anchor->format == 2) result += ":" + std::to_string(anchor->anchorPoint);
  if (anchor->format == 3) result += anchor->hasDevice ? " device" : " format3";
  return result + ")";
}

inline std::string text(const std::vector<GlyphSubstitute> &substitutions) {
  std::string result;
  for (const GlyphSubstitute &substitution : substitutions)
    result += (result.empty() ? "" : " ") + std::to_string(substitution.glyph) + ">" +
              std::to_string(substitution.substitute);
  return result;
}

inline std::string text(const std::vector<DecodedSequence> &sequences) {
  std::string result;
  for (const DecodedSequence &sequence : sequences)
    result += (result.empty() ? "" : " ") + std::to_string(sequence.glyph) + ">" + list(sequence.substitutes);
  return result;
}

inline std::string text(const std::vector<DecodedAlternateSet> &sets) {
  std::string result;
  for (const DecodedAlternateSet &set : sets)
    result += (result.empty() ? "" : " ") + std::to_string(set.glyph) + ">" + list(set.alternates);
  return result;
}

inline std::string text(const std::vector<DecodedLigature> &ligatures) {
  std::string result;
  for (const DecodedLigature &ligature : ligatures) {
    std::string components;
    for (std::uint16_t glyph : ligature.components)
      components += (components.empty() ? "" : "+") + std::to_string(glyph);
    result += (result.empty() ? "" : " ") + components + ">" + std::to_string(ligature.ligatureGlyph);
  }
  return result;
}

// "sequenceIndex:lookupListIndex ..."
inline std::string text(const std::vector<SequenceLookupRecord> &records) {
  std::string result;
  for (const SequenceLookupRecord &record : records)
    result += (result.empty() ? "" : " ") + std::to_string(record.sequenceIndex) + ":" +
              std::to_string(record.lookupListIndex);
  return result;
}

inline std::string coverageTexts(const std::vector<std::vector<std::uint16_t>> &coverages) {
  std::string result;
  for (const auto &coverage : coverages) result += "[" + text(coverage) + "]";
  return result;
}

// Format 1 and 2: "format 1 coverage [5 6] rules {backtrack|input|lookahead|records} ...",
// with "classes b[...] i[...] l[...]" after the coverage for Format 2.
// Format 3: "format 3 b[..][..] i[..] l[..] records ...".
inline std::string text(const DecodedContext &context) {
  std::string result = "format " + std::to_string(context.format);
  if (context.format == 3)
    return result + " b" + coverageTexts(context.backtrackCoverages) + " i" + coverageTexts(context.inputCoverages) +
           " l" + coverageTexts(context.lookaheadCoverages) + " records " + text(context.records);
  result += " coverage [" + text(context.coverage) + "]";
  if (context.format == 2)
    result += " classes b[" + text(context.backtrackClasses) + "] i[" + text(context.inputClasses) + "] l[" +
              text(context.lookaheadClasses) + "]";
  result += " rules";
  for (const DecodedContext::Rule &rule : context.rules)
    result += " {" + list(rule.backtrack) + "|" + list(rule.input) + "|" + list(rule.lookahead) + "|" +
              text(rule.records) + "}";
  return result;
}

// "b[..] l[..] 5>7 ..."
inline std::string text(const DecodedReverseChain &chain) {
  return "b" + coverageTexts(chain.backtrackCoverages) + " l" + coverageTexts(chain.lookaheadCoverages) + " " +
         text(chain.substitutions);
}

// "format 0005: 5<...> 6<...>"
inline std::string text(const DecodedSinglePos &single) {
  std::string result = "format " + std::to_string(single.valueFormat) + ":";
  for (const GlyphValue &value : single.values) result += " " + std::to_string(value.glyph) + text(value.value);
  return result;
}

// "formats 4/1: 4+7<...><...> ..."
inline std::string text(const DecodedPairPosFormat1 &pairs) {
  std::string result = "formats " + std::to_string(pairs.valueFormat1) + "/" + std::to_string(pairs.valueFormat2) + ":";
  for (const PairAdjustment &pair : pairs.pairs)
    result += " " + std::to_string(pair.firstGlyph) + "+" + std::to_string(pair.secondGlyph) + text(pair.value1) +
              text(pair.value2);
  return result;
}

// "5(1,2)- 6-(3,4)"
inline std::string text(const std::vector<DecodedCursiveGlyph> &glyphs) {
  std::string result;
  for (const DecodedCursiveGlyph &glyph : glyphs)
    result += (result.empty() ? "" : " ") + std::to_string(glyph.glyph) + text(glyph.entry) + text(glyph.exit);
  return result;
}

inline std::string anchorRow(const std::vector<std::optional<DecodedAnchor>> &anchors) {
  std::string result;
  for (const auto &anchor : anchors) result += (result.empty() ? "" : " ") + text(anchor);
  return "[" + result + "]";
}

// "marks 10=0(1,0) ..."
inline std::string text(const std::vector<DecodedMark> &marks) {
  std::string result = "marks";
  for (const DecodedMark &mark : marks)
    result += " " + std::to_string(mark.glyph) + "=" + std::to_string(mark.markClass) + text(mark.anchor);
  return result;
}

// "classes 2 marks 10=0(1,0) ... bases 3[(3,0) (4,0)] ..."
inline std::string text(const DecodedMarkAttachment &attachment) {
  std::string result = "classes " + std::to_string(attachment.classCount) + " " + text(attachment.marks) + " bases";
  for (const DecodedBase &base : attachment.bases) result += " " + std::to_string(base.glyph) + anchorRow(base.anchors);
  return result;
}

// "classes 2 marks ... ligatures 20[(7,0) (8,0)][(9,0) (10,0)] ..."
inline std::string text(const DecodedMarkLigPos &attachment) {
  std::string result =
      "classes " + std::to_string(attachment.classCount) + " " + text(attachment.marks) + " ligatures";
  for (const DecodedLigatureAnchors &ligature : attachment.ligatures) {
    result += " " + std::to_string(ligature.glyph);
    for (const auto &anchors : ligature.components) result += anchorRow(anchors);
  }
  return result;
}

}  // namespace fixture
