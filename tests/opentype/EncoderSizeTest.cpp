// The size functions beside the encoders of splittable subtables, which
// decide where a subtable too large for its 16-bit offsets is split, must
// never count fewer bytes than the layout gives the subtable they describe.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "opentype/AlternateSubst.h"
#include "opentype/Anchor.h"
#include "opentype/ChainContext.h"
#include "opentype/Context.h"
#include "opentype/CursivePos.h"
#include "opentype/LigatureSubst.h"
#include "opentype/MarkBasePos.h"
#include "opentype/MarkLigPos.h"
#include "opentype/MarkMarkPos.h"
#include "opentype/MultipleSubst.h"
#include "opentype/PairPos.h"
#include "opentype/ReverseChainSingleSubst.h"
#include "opentype/SinglePos.h"
#include "opentype/SingleSubst.h"

namespace {

using Glyphs = std::vector<std::uint16_t>;
using Anchors = std::vector<util::CountedPointer<TableBlock>>;

// The bytes of the subtable laid out alone with the least sharing the
// layout falls back on: every block once, and blocks without links
// (anchors, Coverage tables, PairSets, ...) once for each kind of bytes.
// Layouts that share more are smaller; one that shares nothing is made
// only when its offsets reach anyway.
std::size_t laidOutSize(const TableBlock &subtable) {
  std::set<const TableBlock *> reached;
  std::set<std::string> leaves;
  std::vector<const TableBlock *> pending{&subtable};
  std::size_t size = 0;
  while (!pending.empty()) {
    const TableBlock *block = pending.back();
    pending.pop_back();
    if (!reached.insert(block).second) continue;
    if (block->links().empty() &&
        !leaves.insert(std::string(reinterpret_cast<const char *>(block->bytes()), block->size())).second)
      continue;
    size += block->size();
    for (const TableBlock::Link &link : block->links()) pending.push_back(link.child.get());
  }
  return size;
}

// What a subtable drawn at random should take by its size functions, added
// up as a split adds them for one range, and the subtable its encoder wrote.
struct Drawn {
  std::size_t estimate;
  util::CountedPointer<TableBlock> subtable;
};

class Draw {
 public:
  explicit Draw(unsigned seed) : random_(seed) {}

  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::uint16_t glyph() { return std::uint16_t(number(1, 600)); }
  Glyphs glyphs(int low, int high) {
    Glyphs drawn(std::size_t(number(low, high)));
    for (std::uint16_t &glyph : drawn) glyph = this->glyph();
    return drawn;
  }
  // Sorted and distinct, in runs of consecutive glyphs and apart, so that
  // their Coverage takes either format.
  Glyphs coverage(int count) {
    Glyphs drawn;
    std::uint16_t glyph = std::uint16_t(number(1, 50));
    for (int i = 0; i < count; ++i) {
      drawn.push_back(glyph);
      glyph = std::uint16_t(glyph + (number(0, 1) ? 1 : number(2, 9)));
    }
    return drawn;
  }
  ValueRecord value(std::uint16_t format) {
    return ValueRecord{std::int16_t(number(-99, 99)), std::int16_t(number(-99, 99)), std::int16_t(number(-99, 99)),
                       std::int16_t(number(-99, 99)), format};
  }
  // Few coordinates, so that anchors of equal bytes come often. A
  // contour-point anchor's AnchorPoint holds its glyph until its point is
  // known.
  util::CountedPointer<TableBlock> anchor() {
    auto x = std::int16_t(10 * number(0, 2)), y = std::int16_t(10 * number(0, 1));
    if (number(0, 3) != 0) return writeAnchorFormat1(x, y);
    OffsetWriter pointField;
    auto anchor = writeAnchorFormat2(x, y, pointField);
    pointField.writeUInt16(std::uint16_t(number(1, 3)));
    return anchor;
  }
  Anchors anchors(int count) {
    Anchors drawn;
    for (int i = 0; i < count; ++i) drawn.push_back(anchor());
    return drawn;
  }
  std::vector<MarkAttachment> marks(std::uint16_t classCount) {
    std::vector<MarkAttachment> drawn;
    for (std::uint16_t glyph : coverage(number(1, 12)))
      drawn.push_back({glyph, std::uint16_t(number(0, classCount - 1)), anchor()});
    return drawn;
  }
  std::vector<LigatureAttachment> ligatures(std::uint16_t classCount, int maximumComponents) {
    std::vector<LigatureAttachment> drawn;
    for (std::uint16_t glyph : coverage(number(1, 12))) {
      LigatureAttachment &ligature = drawn.emplace_back(LigatureAttachment{glyph, {}});
      for (int component = number(1, maximumComponents); component > 0; --component)
        ligature.components.push_back(anchors(classCount));
    }
    return drawn;
  }
  // Glyph lists that stay in place while spans point into them.
  std::span<const std::uint16_t> keep(Glyphs glyphs) { return kept_.emplace_back(std::move(glyphs)); }

 private:
  std::mt19937 random_;
  std::deque<Glyphs> kept_;
};

Drawn singlePosFormat2(Draw &draw) {
  auto valueFormat = std::uint16_t(draw.number(1, 15));
  Glyphs glyphs = draw.coverage(draw.number(1, 40));
  std::vector<ValueRecord> values;
  for (std::size_t i = 0; i < glyphs.size(); ++i) values.push_back(draw.value(valueFormat));
  return {singlePosFormat2HeaderSize + glyphs.size() * singlePosFormat2GlyphSize(valueFormat),
          writeSinglePosFormat2(glyphs, valueFormat, values)};
}

Drawn pairPosFormat1(Draw &draw) {
  auto valueFormat1 = std::uint16_t(draw.number(0, 15)), valueFormat2 = std::uint16_t(draw.number(0, 15));
  std::vector<PairAdjustment> pairs;
  std::size_t estimate = pairPosFormat1HeaderSize;
  for (std::uint16_t first : draw.coverage(draw.number(1, 10))) {
    Glyphs seconds = draw.coverage(draw.number(1, 8));
    for (std::uint16_t second : seconds)
      pairs.push_back({first, second, draw.value(valueFormat1), draw.value(valueFormat2)});
    estimate += pairSetSize(seconds.size(), valueFormat1, valueFormat2);
  }
  return {estimate, writePairPosFormat1(pairs, valueFormat1, valueFormat2)};
}

// First and second glyphs in classes drawn at random, each class used.
struct DrawnClasses {
  Glyphs firstGlyphs;
  Glyphs classDef1, classDef2;
  std::size_t class1Count, class2Count, secondGlyphCount;
  std::uint16_t valueFormat1, valueFormat2;
  util::CountedPointer<TableBlock> subtable;
};

DrawnClasses drawClasses(Draw &draw) {
  DrawnClasses drawn;
  drawn.valueFormat1 = std::uint16_t(draw.number(0, 15));
  drawn.valueFormat2 = std::uint16_t(draw.number(0, 15));
  drawn.firstGlyphs = draw.coverage(draw.number(1, 30));
  Glyphs seconds = draw.coverage(draw.number(1, 30));
  drawn.secondGlyphCount = seconds.size();
  drawn.class1Count = std::size_t(draw.number(1, int(drawn.firstGlyphs.size())));
  drawn.class2Count = std::size_t(draw.number(1, int(seconds.size()))) + 1;
  drawn.classDef1.assign(std::size_t(drawn.firstGlyphs.back()) + 1, 0);
  drawn.classDef2.assign(std::size_t(seconds.back()) + 1, 0);
  for (std::size_t i = 0; i < drawn.firstGlyphs.size(); ++i)
    drawn.classDef1[drawn.firstGlyphs[i]] =
        std::uint16_t(i < drawn.class1Count ? i : std::size_t(draw.number(0, int(drawn.class1Count) - 1)));
  for (std::size_t i = 0; i < seconds.size(); ++i)
    drawn.classDef2[seconds[i]] =
        std::uint16_t(i + 1 < drawn.class2Count ? i + 1 : std::size_t(draw.number(1, int(drawn.class2Count) - 1)));
  std::vector<ValueRecord> values1, values2;
  for (std::size_t i = 0; i < drawn.class1Count * drawn.class2Count; ++i) {
    values1.push_back(draw.value(drawn.valueFormat1));
    values2.push_back(draw.value(drawn.valueFormat2));
  }
  drawn.subtable = writePairPosFormat2(drawn.firstGlyphs, drawn.classDef1, drawn.classDef2, values1, values2,
                                       drawn.valueFormat1, drawn.valueFormat2);
  return drawn;
}

Drawn pairPosFormat2(Draw &draw) {
  DrawnClasses drawn = drawClasses(draw);
  return {pairPosFormat2Size(drawn.firstGlyphs.size(), drawn.classDef1, drawn.classDef2, drawn.valueFormat1,
                             drawn.valueFormat2),
          drawn.subtable};
}

// As a split adds them up for a range of first classes.
Drawn pairPosFormat2ByClasses(Draw &draw) {
  DrawnClasses drawn = drawClasses(draw);
  return {pairPosFormat2HeaderSize + drawn.firstGlyphs.size() * pairPosFormat2FirstGlyphSize +
              drawn.secondGlyphCount * pairPosFormat2SecondGlyphSize +
              drawn.class1Count * pairPosFormat2Class1Size(drawn.class2Count, drawn.valueFormat1, drawn.valueFormat2),
          drawn.subtable};
}

Drawn singleSubstFormat2(Draw &draw) {
  std::vector<GlyphSubstitute> substitutions;
  for (std::uint16_t glyph : draw.coverage(draw.number(1, 40))) substitutions.push_back({glyph, draw.glyph()});
  return {singleSubstFormat2HeaderSize + substitutions.size() * singleSubstFormat2GlyphSize,
          writeSingleSubstFormat2(substitutions)};
}

Drawn multipleSubst(Draw &draw) {
  std::vector<GlyphSequence> sequences;
  std::size_t estimate = multipleSubstHeaderSize;
  for (std::uint16_t glyph : draw.coverage(draw.number(1, 20))) {
    sequences.push_back({glyph, draw.keep(draw.glyphs(1, 6))});
    estimate += sequenceSize(sequences.back());
  }
  return {estimate, writeMultipleSubst(sequences)};
}

Drawn alternateSubst(Draw &draw) {
  std::vector<GlyphAlternates> alternateSets;
  std::size_t estimate = alternateSubstHeaderSize;
  for (std::uint16_t glyph : draw.coverage(draw.number(1, 20))) {
    alternateSets.push_back({glyph, draw.keep(draw.glyphs(1, 6))});
    estimate += alternateSetSize(alternateSets.back());
  }
  return {estimate, writeAlternateSubst(alternateSets)};
}

Drawn ligatureSubst(Draw &draw) {
  std::vector<Ligature> ligatures;
  std::size_t estimate = ligatureSubstHeaderSize;
  for (std::uint16_t first : draw.coverage(draw.number(1, 10))) {
    std::size_t setStart = ligatures.size();
    for (int count = draw.number(1, 5); count > 0; --count)
      ligatures.push_back({first, draw.keep(draw.glyphs(1, 4)), draw.glyph()});
    estimate += ligatureSetSize(std::span(ligatures).subspan(setStart));
  }
  return {estimate, writeLigatureSubst(ligatures)};
}

// Context Coverages of either format, which count with the header.
Drawn reverseChain(Draw &draw) {
  std::vector<Glyphs> backtrack(std::size_t(draw.number(0, 3))), lookahead(std::size_t(draw.number(0, 3)));
  for (Glyphs &glyphs : backtrack) glyphs = draw.coverage(draw.number(1, 12));
  for (Glyphs &glyphs : lookahead) glyphs = draw.coverage(draw.number(1, 12));
  std::vector<GlyphSubstitute> substitutions;
  for (std::uint16_t glyph : draw.coverage(draw.number(1, 40))) substitutions.push_back({glyph, draw.glyph()});
  return {reverseChainHeaderSize(backtrack, lookahead) + substitutions.size() * reverseChainGlyphSize,
          writeReverseChainSingleSubst(backtrack, substitutions, lookahead)};
}

// MarkBasePos and MarkMarkPos have one layout; anchors of equal bytes count
// once among the bases'.
template <auto writeSubtable>
Drawn markToBase(Draw &draw) {
  auto classCount = std::uint16_t(draw.number(1, 4));
  std::vector<MarkAttachment> marks = draw.marks(classCount);
  std::vector<BaseAttachment> bases;
  for (std::uint16_t glyph : draw.coverage(draw.number(1, 12))) bases.push_back({glyph, draw.anchors(classCount)});
  std::size_t estimate = markAttachmentHeaderSize;
  for (const MarkAttachment &mark : marks) estimate += markRecordSize(mark);
  DistinctAnchors distinct;
  for (const BaseAttachment &base : bases) estimate += baseRecordSize(base.anchors, distinct);
  return {estimate, writeSubtable(marks, bases, classCount)};
}

Drawn markLigPos(Draw &draw) {
  auto classCount = std::uint16_t(draw.number(1, 4));
  std::vector<MarkAttachment> marks = draw.marks(classCount);
  std::vector<LigatureAttachment> ligatures = draw.ligatures(classCount, 4);
  std::size_t estimate = markAttachmentHeaderSize;
  for (const MarkAttachment &mark : marks) estimate += markRecordSize(mark);
  DistinctAnchors distinct;
  for (const LigatureAttachment &ligature : ligatures) estimate += ligatureAttachSize(ligature, distinct);
  return {estimate, writeMarkLigPos(marks, ligatures, classCount)};
}

// A split by mark classes counts, for each class, its marks and the anchors
// one base gives it, every anchor counted, after a base's record without
// anchors.
Drawn markLigPosOfOneLigatureByClasses(Draw &draw) {
  auto classCount = std::uint16_t(draw.number(1, 6));
  std::vector<MarkAttachment> marks = draw.marks(classCount);
  std::vector<LigatureAttachment> ligature = draw.ligatures(classCount, 4);
  ligature.resize(1);
  DistinctAnchors none;
  std::size_t estimate = markAttachmentHeaderSize + ligatureAttachSize(LigatureAttachment{0, {}}, none);
  for (const MarkAttachment &mark : marks) estimate += markRecordSize(mark);
  for (std::uint16_t c = 0; c < classCount; ++c) estimate += classAnchorsSize(ligature[0], c);
  return {estimate, writeMarkLigPos(marks, ligature, classCount)};
}

// Glyphs with an entry, an exit or both; anchors of equal bytes count once.
Drawn cursivePos(Draw &draw) {
  std::vector<CursiveAttachment> glyphs;
  std::size_t estimate = cursivePosHeaderSize;
  DistinctAnchors distinct;
  for (std::uint16_t glyph : draw.coverage(draw.number(1, 20))) {
    int roles = draw.number(1, 3);
    glyphs.push_back({glyph, roles & 1 ? draw.anchor() : nullptr, roles & 2 ? draw.anchor() : nullptr});
    estimate += cursiveRecordSize(glyphs.back(), distinct);
  }
  return {estimate, writeCursivePos(glyphs)};
}

// Rules over a few classes, glyphs 10 k to 10 k + 3 in each part, or over
// single glyphs for Format 1; a part that no rule has gets no ClassDef.
template <std::uint16_t format, bool chained>
Drawn contextRules(Draw &draw) {
  std::vector<ContextRule> rules(std::size_t(draw.number(1, 12)));
  int classes = draw.number(1, 6);
  auto lists = [&](int low, int high) {
    std::vector<Glyphs> drawn(std::size_t(draw.number(low, high)));
    for (Glyphs &list : drawn) {
      auto first = std::uint16_t(10 * draw.number(1, classes));
      list = format == 1 ? Glyphs{std::uint16_t(first + draw.number(0, 3))} : Glyphs{first, std::uint16_t(first + 1),
                                                                                    std::uint16_t(first + 3)};
    }
    return drawn;
  };
  for (ContextRule &rule : rules) {
    rule.input = lists(1, 3);
    if (chained) {
      rule.backtrack = lists(0, 2);
      rule.lookahead = lists(0, 1);
    }
  }
  RuleSetSubtable subtable = format == 1 ? (chained ? writeChainContextFormat1(rules) : writeContextFormat1(rules))
                                         : (chained ? writeChainContextFormat2(rules) : writeContextFormat2(rules));
  return {contextSubtablesSize(rules, {}, format, chained), subtable.block};
}

TEST(EncoderSizes, NeverCountFewerBytesThanTheLayoutGivesTheSubtable) {
  struct Format {
    const char *name;
    Drawn (*draw)(Draw &);
  } formats[] = {
      {"SinglePosFormat2", singlePosFormat2},
      {"PairPosFormat1", pairPosFormat1},
      {"PairPosFormat2", pairPosFormat2},
      {"PairPosFormat2 by first classes", pairPosFormat2ByClasses},
      {"SingleSubstFormat2", singleSubstFormat2},
      {"MultipleSubstFormat1", multipleSubst},
      {"AlternateSubstFormat1", alternateSubst},
      {"LigatureSubstFormat1", ligatureSubst},
      {"ReverseChainSingleSubstFormat1", reverseChain},
      {"MarkBasePosFormat1", markToBase<writeMarkBasePos>},
      {"MarkMarkPosFormat1", markToBase<writeMarkMarkPos>},
      {"MarkLigPosFormat1", markLigPos},
      {"CursivePosFormat1", cursivePos},
      {"MarkLigPosFormat1 of one ligature, by mark classes", markLigPosOfOneLigatureByClasses},
      {"ContextFormat1", contextRules<1, false>},
      {"ContextFormat2", contextRules<2, false>},
      {"ChainContextFormat1", contextRules<1, true>},
      {"ChainContextFormat2", contextRules<2, true>},
  };
  for (const Format &format : formats)
    for (unsigned seed = 1; seed <= 300; ++seed) {
      Draw draw(seed);
      Drawn drawn = format.draw(draw);
      ASSERT_GE(drawn.estimate, laidOutSize(*drawn.subtable)) << format.name << ", seed " << seed;
    }
}

}  // namespace
