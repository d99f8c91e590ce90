#include "lookups/SubstitutionBody.h"

#include <algorithm>
#include <ostream>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "glyphsets/GroupTable.h"
#include "layout/OffsetWriter.h"
#include "lookups/Coverage.h"
#include "source/ParserPrimitives.h"

namespace {

using GlyphId = std::uint16_t;
using Lists = std::vector<util::CountedPointer<GlyphList>>;

enum SubstitutionType { SingleSubstitution = 1, MultipleSubstitution = 2, AlternateSubstitution = 3,
                        LigatureSubstitution = 4 };

struct Rule {
  Lists left;
  Lists right;
};

int classify(const Rule &rule) {
  auto count = [](const util::CountedPointer<GlyphList> &list) { return list->glyphs.size(); };
  auto allSingle = [&](const Lists &lists) {
    return std::all_of(lists.begin(), lists.end(), [&](const auto &list) { return count(list) == 1; });
  };
  if (rule.left.size() == 1 && rule.right.size() == 1) {
    if (count(rule.left[0]) == count(rule.right[0])) return SingleSubstitution;
    if (count(rule.left[0]) == 1 && count(rule.right[0]) >= 2) return AlternateSubstitution;
    return 0;
  }
  if (rule.left.size() == 1) return count(rule.left[0]) == 1 && allSingle(rule.right) ? MultipleSubstitution : 0;
  return allSingle(rule.left) && rule.right.size() == 1 && count(rule.right[0]) == 1 ? LigatureSubstitution : 0;
}

// " a" for a list of one glyph, " [n glyphs]" for any other.
void writeSide(std::ostream &stream, const Lists &lists, OpenType::Font &font) {
  for (const auto &list : lists) {
    if (list->glyphs.size() == 1) {
      stream << ' ' << font.glyph(list->glyphs[0])->name();
    } else {
      stream << " [" << list->glyphs.size() << " glyphs]";
    }
  }
}

void reportDuplicates(Preprocessor &preprocessor, OpenType::Font &font, const GlyphList &duplicates) {
  if (duplicates.glyphs.empty()) return;
  std::ostream &stream = preprocessor.report(preprocessor.position());
  stream << "Duplicate glyphs in input range: ";
  writeGlyphList(stream, duplicates, font);
  stream << std::endl;
}

struct SinglePair {
  GlyphId from;
  GlyphId to;
  std::int16_t delta() const { return std::int16_t(std::uint16_t(to - from)); }
};

void compileSingle(const std::vector<Rule> &rules, Preprocessor &preprocessor, OpenType::Font &font,
                   Lookup &lookup) {
  std::vector<SinglePair> pairs;
  for (const Rule &rule : rules) {
    const auto &from = rule.left[0]->glyphs;
    const auto &to = rule.right[0]->glyphs;
    for (std::size_t i = 0; i < from.size(); ++i) pairs.push_back({from[i], to[i]});
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const SinglePair &a, const SinglePair &b) { return a.from != b.from ? a.from < b.from : a.to < b.to; });
  reportDuplicates(preprocessor, font, removeRepeatedGlyphs(pairs, [](const SinglePair &pair) { return pair.from; }));

  std::sort(pairs.begin(), pairs.end(), [](const SinglePair &a, const SinglePair &b) {
    return a.delta() != b.delta() ? a.delta() < b.delta() : a.from < b.from;
  });
  // Runs of one delta become Format 1 subtables when long enough, or when
  // they are all that is left; the rest goes into one Format 2 subtable.
  std::vector<SinglePair> rest;
  std::size_t left = pairs.size();
  for (std::size_t start = 0; start < pairs.size();) {
    std::size_t end = start;
    while (end < pairs.size() && pairs[end].delta() == pairs[start].delta()) ++end;
    std::size_t length = end - start;
    if (length >= 6 || (length >= 3 && length == left)) {
      auto subtable = util::makeCounted<TableBlock>();
      OffsetWriter writer(subtable);
      writer.writeUInt16(1);  // SubstFormat
      writer.writeOffset(writeCoverage(std::span(pairs.data() + start, length), &SinglePair::from));
      writer.writeInt16(pairs[start].delta());  // DeltaGlyphID
      lookup.subtables.push_back(subtable);
      left -= length;
    } else {
      rest.insert(rest.end(), pairs.begin() + std::ptrdiff_t(start), pairs.begin() + std::ptrdiff_t(end));
    }
    start = end;
  }
  if (rest.empty()) return;
  std::sort(rest.begin(), rest.end(), [](const SinglePair &a, const SinglePair &b) { return a.from < b.from; });
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(2);  // SubstFormat
  writer.writeOffset(writeCoverage(rest, &SinglePair::from));
  writer.writeUInt16(std::uint16_t(rest.size()));  // GlyphCount
  for (const SinglePair &pair : rest) writer.writeUInt16(pair.to);
  lookup.subtables.push_back(subtable);
}

GlyphId sourceGlyph(const Rule &rule) { return rule.left[0]->glyphs[0]; }

// Multiple and alternate substitution: one subtable with one Sequence or
// AlternateSet per source glyph.
void compileMultipleOrAlternate(std::vector<Rule> rules, int type, Preprocessor &preprocessor, OpenType::Font &font,
                                Lookup &lookup) {
  std::stable_sort(rules.begin(), rules.end(),
                   [](const Rule &a, const Rule &b) { return sourceGlyph(a) < sourceGlyph(b); });
  reportDuplicates(preprocessor, font, removeRepeatedGlyphs(rules, sourceGlyph));

  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  writer.writeOffset(writeCoverage(rules, sourceGlyph));
  writer.writeUInt16(std::uint16_t(rules.size()));  // SequenceCount or AlternateSetCount
  for (const Rule &rule : rules) {
    auto table = util::makeCounted<TableBlock>();
    OffsetWriter tableWriter(table);
    if (type == MultipleSubstitution) {
      tableWriter.writeUInt16(std::uint16_t(rule.right.size()));  // GlyphCount
      for (const auto &list : rule.right) tableWriter.writeUInt16(list->glyphs[0]);
    } else {
      const auto &alternates = rule.right[0]->glyphs;
      tableWriter.writeUInt16(std::uint16_t(alternates.size()));  // GlyphCount
      for (GlyphId glyph : alternates) tableWriter.writeUInt16(glyph);
    }
    writer.writeOffset(table);
  }
  lookup.subtables.push_back(subtable);
}

void compileLigatures(std::vector<Rule> rules, Lookup &lookup) {
  std::stable_sort(rules.begin(), rules.end(),
                   [](const Rule &a, const Rule &b) { return sourceGlyph(a) < sourceGlyph(b); });
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  // The Coverage offset comes first in the subtable but is linked last, after
  // the LigatureSets.
  OffsetWriter coverageField = writer;
  writer.advance(2);
  OffsetWriter countField = writer;
  writer.writeUInt16(0);  // LigatureSetCount, filled in below
  std::vector<GlyphId> firstGlyphs;
  for (std::size_t start = 0; start < rules.size();) {
    std::size_t end = start;
    while (end < rules.size() && sourceGlyph(rules[end]) == sourceGlyph(rules[start])) ++end;
    auto ligatureSet = util::makeCounted<TableBlock>();
    OffsetWriter setWriter(ligatureSet);
    setWriter.writeUInt16(std::uint16_t(end - start));  // LigatureCount
    for (std::size_t i = start; i < end; ++i) {
      auto ligature = util::makeCounted<TableBlock>();
      OffsetWriter ligatureWriter(ligature);
      ligatureWriter.writeUInt16(rules[i].right[0]->glyphs[0]);       // LigatureGlyph
      ligatureWriter.writeUInt16(std::uint16_t(rules[i].left.size()));  // ComponentCount
      for (std::size_t component = 1; component < rules[i].left.size(); ++component)
        ligatureWriter.writeUInt16(rules[i].left[component]->glyphs[0]);
      setWriter.writeOffset(ligature);
    }
    writer.writeOffset(ligatureSet);
    firstGlyphs.push_back(sourceGlyph(rules[start]));
    start = end;
  }
  countField.writeUInt16(std::uint16_t(firstGlyphs.size()));
  coverageField.writeOffset(writeCoverage(std::span<const GlyphId>(firstGlyphs)));
  lookup.subtables.push_back(subtable);
}

}  // namespace

void parseSubstitutionBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup) {
  lookup.kind = SubstitutionLookup;
  std::vector<Rule> rules;
  for (;;) {
    PreprocessorPosition position = preprocessor.position();
    Rule rule;
    for (util::String next = preprocessor.peek(0); next != "->" && next != ";"; next = preprocessor.peek(0))
      rule.left.push_back(parseGlyphList(preprocessor, font, groups));
    if (preprocessor.peek(0) == "->") preprocessor.skip(1);
    while (preprocessor.peek(0) != ";") rule.right.push_back(parseGlyphList(preprocessor, font, groups));
    preprocessor.skip(1);

    if (rule.left.empty() || rule.right.empty()) {
      preprocessor.report(position) << "Glyph names expected before and after \"->\"." << std::endl;
      break;
    }
    int type = classify(rule);
    if (type == 0) {
      std::ostream &stream = preprocessor.report(position);
      stream << "Unknown substitution format:";
      writeSide(stream, rule.left, font);
      stream << " ->";
      writeSide(stream, rule.right, font);
      stream << "." << std::endl;
    } else {
      if (type == AlternateSubstitution) {
        std::vector<GlyphId> &alternates = rule.right[0]->glyphs;
        auto source = std::find(alternates.begin(), alternates.end(), rule.left[0]->glyphs[0]);
        if (source != alternates.end())
          alternates.erase(source);
        else
          preprocessor.report(position) << "Source glyph not found in alternate list." << std::endl;
      }
      try {
        requireLookupType(position, lookup.type, type);
        rules.push_back(std::move(rule));
      } catch (const PreprocessorPosition &) {
        // Reported; the rule is dropped and reading goes on.
      }
    }
    if (preprocessor.next() == "}") break;
  }

  if (rules.empty()) return;
  switch (lookup.type) {
    case SingleSubstitution:
      compileSingle(rules, preprocessor, font, lookup);
      break;
    case MultipleSubstitution:
    case AlternateSubstitution:
      compileMultipleOrAlternate(std::move(rules), lookup.type, preprocessor, font, lookup);
      break;
    case LigatureSubstitution:
      compileLigatures(std::move(rules), lookup);
      break;
  }
}
