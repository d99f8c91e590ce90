#include "definitions/PositioningBody.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <vector>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "opentype/PairPos.h"
#include "opentype/SinglePos.h"
#include "serializer/SubtableSplit.h"
#include "source/ParserPrimitives.h"
#include "util/RadixSort.h"

namespace {

using GlyphId = std::uint16_t;

// The accepted rules of a lookup. Their glyph lists share one store: a
// single adjustment has its list from first to middle, a pair adjustment
// its first list from first to middle and its second from middle to end.
struct Rule {
  std::size_t first;
  std::size_t middle;
  std::size_t end;
  ValueRecord value1;
  ValueRecord value2;  // of the second glyph of a pair; empty for a single adjustment
};

struct Rules {
  std::span<const GlyphId> firstList(const Rule &rule) const {
    return std::span<const GlyphId>(glyphs).subspan(rule.first, rule.middle - rule.first);
  }
  std::span<const GlyphId> secondList(const Rule &rule) const {
    return std::span<const GlyphId>(glyphs).subspan(rule.middle, rule.end - rule.middle);
  }

  std::vector<GlyphId> glyphs;
  std::vector<Rule> rules;
};

struct SingleEntry {
  GlyphId glyph;
  std::uint32_t rule;
};

// Glyphs that share a rule's value become SinglePosFormat1 subtables when six
// or more of them stand together in value order, or when they are all that
// is left; the others go into one SinglePosFormat2 subtable.
void compileSingleAdjustments(const Rules &rules, Preprocessor &preprocessor, OpenType::Font &font,
                              Lookup &lookup) {
  std::vector<SingleEntry> entries;
  for (std::uint32_t i = 0; i < rules.rules.size(); ++i)
    for (GlyphId glyph : rules.firstList(rules.rules[i])) entries.push_back({glyph, i});
  util::radixSort(entries, 2, [](const SingleEntry &entry) { return entry.glyph; });
  GlyphList duplicates = removeRepeatedGlyphs(entries, [](const SingleEntry &entry) { return entry.glyph; });
  if (!duplicates.glyphs.empty()) {
    std::ostream &stream = preprocessor.report(preprocessor.position());
    stream << "Duplicate glyphs in input range: ";
    writeGlyphList(stream, duplicates, font);
    stream << std::endl;
  }

  auto valueOf = [&](const SingleEntry &entry) -> const ValueRecord & { return rules.rules[entry.rule].value1; };
  std::sort(entries.begin(), entries.end(), [&](const SingleEntry &a, const SingleEntry &b) {
    if (valueOf(a) < valueOf(b)) return true;
    if (valueOf(b) < valueOf(a)) return false;
    return a.glyph < b.glyph;
  });

  std::vector<SingleEntry> rest;
  std::vector<GlyphId> glyphs;
  std::size_t left = entries.size();
  for (std::size_t start = 0; start < entries.size();) {
    std::size_t end = start;
    while (end < entries.size() && entries[end].rule == entries[start].rule) ++end;
    std::size_t length = end - start;
    if (length >= 6 || length == left) {
      glyphs.clear();
      for (std::size_t i = start; i < end; ++i) glyphs.push_back(entries[i].glyph);
      const ValueRecord &value = valueOf(entries[start]);
      lookup.subtables.push_back(writeSinglePosFormat1(glyphs, value.format, value));
      left -= length;
    } else {
      rest.insert(rest.end(), entries.begin() + std::ptrdiff_t(start), entries.begin() + std::ptrdiff_t(end));
    }
    start = end;
  }
  if (rest.empty()) return;
  util::radixSort(rest, 2, [](const SingleEntry &entry) { return entry.glyph; });
  glyphs.clear();
  std::vector<ValueRecord> values;
  for (const SingleEntry &entry : rest) {
    glyphs.push_back(entry.glyph);
    values.push_back(valueOf(entry));
  }
  // Glyphs too many for one subtable go into several, each for a range of
  // glyphs.
  std::uint16_t valueFormat = values.front().format;
  std::size_t glyphSize = singlePosFormat2GlyphSize(valueFormat);
  appendWithinOffsetReach(
      lookup.subtables, glyphs.size(), singlePosFormat2HeaderSize, [&](std::size_t, bool) { return glyphSize; },
      [&](std::size_t begin, std::size_t end) {
        return writeSinglePosFormat2(std::span(glyphs).subspan(begin, end - begin), valueFormat,
                                     std::span(values).subspan(begin, end - begin));
      });
}

// Every pair of a first glyph and a second glyph of a rule, in one
// PairPosFormat1 subtable.
void compilePairAdjustments(const Rules &rules, Preprocessor &preprocessor, OpenType::Font &font, Lookup &lookup) {
  std::vector<PairAdjustment> pairs;
  for (const Rule &rule : rules.rules)
    for (GlyphId first : rules.firstList(rule))
      for (GlyphId second : rules.secondList(rule)) pairs.push_back({first, second, rule.value1, rule.value2});
  util::radixSort(pairs, 4, [](const PairAdjustment &pair) {
    return std::uint32_t(pair.firstGlyph) << 16 | pair.secondGlyph;
  });

  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (kept > 0 && pairs[kept - 1].firstGlyph == pairs[i].firstGlyph &&
        pairs[kept - 1].secondGlyph == pairs[i].secondGlyph) {
      preprocessor.report(preprocessor.position())
          << "Duplicate entry in input range: <" << font.glyph(pairs[i].firstGlyph)->name() << " "
          << font.glyph(pairs[i].secondGlyph)->name() << ">." << std::endl;
      continue;
    }
    pairs[kept++] = pairs[i];
  }
  pairs.resize(kept);
  if (pairs.empty()) return;

  // Pairs too many for one subtable go into several, each for a range of
  // first glyphs, which shape as one.
  std::uint16_t valueFormat1 = pairs.front().value1.format, valueFormat2 = pairs.front().value2.format;
  // Where the pairs of each first glyph start.
  std::vector<std::size_t> groupStarts = runStarts(pairs, [](const PairAdjustment &pair) { return pair.firstGlyph; });
  appendWithinOffsetReach(
      lookup.subtables, groupStarts.size() - 1, pairPosFormat1HeaderSize,
      [&](std::size_t group, bool) {
        return pairSetSize(groupStarts[group + 1] - groupStarts[group], valueFormat1, valueFormat2);
      },
      [&](std::size_t begin, std::size_t end) {
        return writePairPosFormat1(
            std::span(pairs).subspan(groupStarts[begin], groupStarts[end] - groupStarts[begin]), valueFormat1,
            valueFormat2);
      });
}

bool sameFormats(const std::vector<ValueRecord> &a, const std::vector<ValueRecord> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ValueRecord &x, const ValueRecord &y) { return x.format == y.format; });
}

}  // namespace

void parsePositioningBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup) {
  lookup.table = LayoutTable::GPOS;
  Rules rules;
  std::vector<std::size_t> listEnds;
  std::vector<ValueRecord> values;
  std::vector<PreprocessorPosition> valuePositions;
  std::vector<ValueRecord> previousValues;
  try {
    for (;;) {
      PreprocessorPosition position = preprocessor.position();
      std::size_t first = rules.glyphs.size();
      listEnds.clear();
      while (preprocessor.peek(0) != "->" && preprocessor.peek(0) != ";") {
        appendGlyphList(preprocessor, font, groups, rules.glyphs);
        listEnds.push_back(rules.glyphs.size());
      }
      if (preprocessor.peek(0) == "->") preprocessor.skip(1);
      values.clear();
      valuePositions.clear();
      while (preprocessor.peek(0) != ";" && !preprocessor.atEnd()) {
        valuePositions.push_back(preprocessor.position());
        values.push_back(parseValueRecord(preprocessor));
      }
      if (!preprocessor.atEnd()) preprocessor.skip(1);

      if (listEnds.empty()) {
        preprocessor.report(position) << "Glyph names expected before \"->\"." << std::endl;
        break;
      }
      if (values.empty()) {
        preprocessor.report(position) << "Positioning expected after \"->\"." << std::endl;
        break;
      }
      if (listEnds.size() > 2) throw position;
      LookupType type = listEnds.size() == 1 ? LookupType::SinglePos : LookupType::PairPos;
      // A value for each glyph list at most; the first left over is
      // reported, and the rule goes on without them.
      if (values.size() > listEnds.size()) {
        preprocessor.report(valuePositions[listEnds.size()])
            << "Too many values: the rule has " << listEnds.size()
            << (listEnds.size() == 1 ? " glyph list." : " glyph lists.") << std::endl;
        values.resize(listEnds.size());
      }
      requireLookupType(preprocessor.diagnostics(), position, lookup, type);
      if (!rules.rules.empty() && !sameFormats(values, previousValues)) {
        preprocessor.report(position) << "Positioning format should be the same within one lookup." << std::endl;
        throw position;
      }

      Rule rule{first, listEnds[0], listEnds.back(), values.front(), ValueRecord()};
      if (values.size() == 2) rule.value2 = values[1];
      rules.rules.push_back(rule);
      std::swap(values, previousValues);
      if (preprocessor.next() == "}") break;
    }

    if (rules.rules.empty()) return;
    if (lookup.type == LookupType::SinglePos)
      compileSingleAdjustments(rules, preprocessor, font, lookup);
    else
      compilePairAdjustments(rules, preprocessor, font, lookup);
  } catch (const PreprocessorPosition &thrown) {
    preprocessor.report(thrown) << "Unknown positioning format." << std::endl;
    skipToClosingBrace(preprocessor);
    lookup.subtables.clear();
  }
}
