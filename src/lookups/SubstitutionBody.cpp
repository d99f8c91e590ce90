#include "lookups/SubstitutionBody.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <vector>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "glyphsets/GroupTable.h"
#include "layout/CountField.h"
#include "layout/OffsetWriter.h"
#include "lookups/Coverage.h"
#include "source/ParserPrimitives.h"
#include "util/RadixSort.h"

namespace {

using GlyphId = std::uint16_t;

enum SubstitutionType { SingleSubstitution = 1, MultipleSubstitution = 2, AlternateSubstitution = 3,
                        LigatureSubstitution = 4 };

// The glyph lists of one side of a rule as written, kept one after another
// in one store that is reused from rule to rule.
class RuleSide {
 public:
  void clear() {
    glyphs_.clear();
    ends_.clear();
  }
  void appendList(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups) {
    appendGlyphList(preprocessor, font, groups, glyphs_);
    ends_.push_back(glyphs_.size());
  }
  // Removes the first occurrence of the glyph; false when there is none.
  bool removeFirst(GlyphId glyph) {
    auto found = std::find(glyphs_.begin(), glyphs_.end(), glyph);
    if (found == glyphs_.end()) return false;
    std::size_t index = std::size_t(found - glyphs_.begin());
    glyphs_.erase(found);
    for (std::size_t &end : ends_)
      if (end > index) --end;
    return true;
  }

  std::size_t listCount() const { return ends_.size(); }
  std::span<const GlyphId> list(std::size_t index) const {
    std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::span<const GlyphId>(glyphs_).subspan(begin, ends_[index] - begin);
  }
  bool allSingle() const {
    for (std::size_t i = 0; i < listCount(); ++i)
      if (list(i).size() != 1) return false;
    return true;
  }
  // The glyphs of all lists in order.
  std::span<const GlyphId> glyphs() const { return glyphs_; }

 private:
  std::vector<GlyphId> glyphs_;
  std::vector<std::size_t> ends_;
};

int classify(const RuleSide &left, const RuleSide &right) {
  if (left.listCount() == 1 && right.listCount() == 1) {
    std::size_t from = left.list(0).size();
    std::size_t to = right.list(0).size();
    if (from == to) return SingleSubstitution;
    if (from == 1 && to >= 2) return AlternateSubstitution;
    return 0;
  }
  if (left.listCount() == 1) return left.list(0).size() == 1 && right.allSingle() ? MultipleSubstitution : 0;
  return left.allSingle() && right.listCount() == 1 && right.list(0).size() == 1 ? LigatureSubstitution : 0;
}

// " a" for a list of one glyph, " [n glyphs]" for any other.
void writeSide(std::ostream &stream, const RuleSide &side, OpenType::Font &font) {
  for (std::size_t i = 0; i < side.listCount(); ++i) {
    std::span<const GlyphId> list = side.list(i);
    if (list.size() == 1) {
      stream << ' ' << font.glyph(list[0])->name();
    } else {
      stream << " [" << list.size() << " glyphs]";
    }
  }
}

// Whether the counts a rule gives its subtable fit their 16-bit fields; one
// that does not is reported at the rule.
bool countsFit(int type, const RuleSide &left, const RuleSide &right, Preprocessor &preprocessor,
               const PreprocessorPosition &position) {
  switch (type) {
    case MultipleSubstitution:
      return countFits(right.listCount(), "glyphs in one sequence", preprocessor, position);
    case AlternateSubstitution:
      return countFits(right.list(0).size(), "alternates of one glyph", preprocessor, position);
    case LigatureSubstitution:
      return countFits(left.listCount(), "components in one ligature", preprocessor, position);
  }
  return true;
}

// The accepted rules of a lookup, all of its type, with the glyphs of both
// sides flattened: the paired lists of a single substitution, the source
// glyph and the sequence or alternates of a multiple or alternate one, the
// components and the ligature of a ligature substitution. The glyphs of all
// rules share one store.
struct Rule {
  std::size_t first;  // in the store
  std::uint32_t fromCount;
  std::uint32_t toCount;
};

class RuleList {
 public:
  void add(std::span<const GlyphId> from, std::span<const GlyphId> to) {
    rules.push_back({glyphs_.size(), std::uint32_t(from.size()), std::uint32_t(to.size())});
    glyphs_.insert(glyphs_.end(), from.begin(), from.end());
    glyphs_.insert(glyphs_.end(), to.begin(), to.end());
  }
  std::span<const GlyphId> from(const Rule &rule) const {
    return std::span<const GlyphId>(glyphs_).subspan(rule.first, rule.fromCount);
  }
  std::span<const GlyphId> to(const Rule &rule) const {
    return std::span<const GlyphId>(glyphs_).subspan(rule.first + rule.fromCount, rule.toCount);
  }
  GlyphId sourceGlyph(const Rule &rule) const { return glyphs_[rule.first]; }
  // Orders the rules by source glyph, keeping the written order among rules
  // of one source glyph.
  void sortBySourceGlyph() {
    util::radixSort(rules, 2, [this](const Rule &rule) { return sourceGlyph(rule); });
  }

  std::vector<Rule> rules;

 private:
  std::vector<GlyphId> glyphs_;
};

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

void compileSingle(const RuleList &rules, Preprocessor &preprocessor, OpenType::Font &font, Lookup &lookup) {
  std::vector<SinglePair> pairs;
  for (const Rule &rule : rules.rules) {
    std::span<const GlyphId> from = rules.from(rule);
    std::span<const GlyphId> to = rules.to(rule);
    for (std::size_t i = 0; i < from.size(); ++i) pairs.push_back({from[i], to[i]});
  }
  util::radixSort(pairs, 4, [](const SinglePair &pair) { return std::uint32_t(pair.from) << 16 | pair.to; });
  reportDuplicates(preprocessor, font, removeRepeatedGlyphs(pairs, [](const SinglePair &pair) { return pair.from; }));

  // By delta as a signed value, then by source glyph.
  util::radixSort(pairs, 4, [](const SinglePair &pair) {
    return std::uint32_t(std::uint16_t(pair.delta()) ^ 0x8000) << 16 | pair.from;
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
  util::radixSort(rest, 2, [](const SinglePair &pair) { return pair.from; });
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(2);  // SubstFormat
  writer.writeOffset(writeCoverage(rest, &SinglePair::from));
  writer.writeUInt16(countField(rest.size(), "glyphs covered by one substitution"));  // GlyphCount
  for (const SinglePair &pair : rest) writer.writeUInt16(pair.to);
  lookup.subtables.push_back(subtable);
}

// Multiple and alternate substitution: one subtable with one Sequence or
// AlternateSet per source glyph.
void compileMultipleOrAlternate(RuleList &rules, Preprocessor &preprocessor, OpenType::Font &font, Lookup &lookup) {
  auto sourceGlyph = [&](const Rule &rule) { return rules.sourceGlyph(rule); };
  rules.sortBySourceGlyph();
  reportDuplicates(preprocessor, font, removeRepeatedGlyphs(rules.rules, sourceGlyph));

  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  writer.writeOffset(writeCoverage(rules.rules, sourceGlyph));
  // SequenceCount or AlternateSetCount
  writer.writeUInt16(countField(rules.rules.size(), "glyphs covered by one substitution"));
  for (const Rule &rule : rules.rules) {
    auto table = util::makeCounted<TableBlock>();
    OffsetWriter tableWriter(table);
    std::span<const GlyphId> glyphs = rules.to(rule);  // the sequence or the alternates
    tableWriter.writeUInt16(countField(glyphs.size(), "glyphs in one Sequence or AlternateSet"));  // GlyphCount
    for (GlyphId glyph : glyphs) tableWriter.writeUInt16(glyph);
    writer.writeOffset(table);
  }
  lookup.subtables.push_back(subtable);
}

// A lookup with more ligatures for one first glyph than LigatureCount holds
// is reported and gets no subtable.
void compileLigatures(RuleList &rules, Preprocessor &preprocessor, Lookup &lookup) {
  rules.sortBySourceGlyph();
  const std::vector<Rule> &sorted = rules.rules;
  auto subtable = util::makeCounted<TableBlock>();
  OffsetWriter writer(subtable);
  writer.writeUInt16(1);  // SubstFormat
  // The Coverage offset comes first in the subtable but is linked last, after
  // the LigatureSets.
  OffsetWriter coverageField = writer;
  writer.advance(2);
  OffsetWriter setCountField = writer;
  writer.writeUInt16(0);  // LigatureSetCount, filled in below
  std::vector<GlyphId> firstGlyphs;
  for (std::size_t start = 0; start < sorted.size();) {
    GlyphId firstGlyph = rules.sourceGlyph(sorted[start]);
    std::size_t end = start;
    while (end < sorted.size() && rules.sourceGlyph(sorted[end]) == firstGlyph) ++end;
    if (!countFits(end - start, "ligatures with one first glyph", preprocessor, lookup.position)) return;
    auto ligatureSet = util::makeCounted<TableBlock>();
    OffsetWriter setWriter(ligatureSet);
    setWriter.writeUInt16(std::uint16_t(end - start));  // LigatureCount
    for (std::size_t i = start; i < end; ++i) {
      std::span<const GlyphId> components = rules.from(sorted[i]);
      auto ligature = util::makeCounted<TableBlock>();
      OffsetWriter ligatureWriter(ligature);
      ligatureWriter.writeUInt16(rules.to(sorted[i])[0]);  // LigatureGlyph
      ligatureWriter.writeUInt16(countField(components.size(), "components in one ligature"));  // ComponentCount
      for (GlyphId component : components.subspan(1)) ligatureWriter.writeUInt16(component);
      setWriter.writeOffset(ligature);
    }
    writer.writeOffset(ligatureSet);
    firstGlyphs.push_back(firstGlyph);
    start = end;
  }
  setCountField.writeUInt16(countField(firstGlyphs.size(), "glyphs covered by one substitution"));
  coverageField.writeOffset(writeCoverage(std::span<const GlyphId>(firstGlyphs)));
  lookup.subtables.push_back(subtable);
}

}  // namespace

void parseSubstitutionBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup) {
  lookup.kind = SubstitutionLookup;
  RuleList rules;
  RuleSide left;
  RuleSide right;
  for (;;) {
    PreprocessorPosition position = preprocessor.position();
    left.clear();
    right.clear();
    auto endsLeft = [](const util::String &token) { return token == "->" || token == ";"; };
    while (!endsLeft(preprocessor.peek(0))) left.appendList(preprocessor, font, groups);
    if (preprocessor.peek(0) == "->") preprocessor.skip(1);
    while (preprocessor.peek(0) != ";") right.appendList(preprocessor, font, groups);
    preprocessor.skip(1);

    if (left.listCount() == 0 || right.listCount() == 0) {
      preprocessor.report(position) << "Glyph names expected before and after \"->\"." << std::endl;
      break;
    }
    int type = classify(left, right);
    if (type == 0) {
      std::ostream &stream = preprocessor.report(position);
      stream << "Unknown substitution format:";
      writeSide(stream, left, font);
      stream << " ->";
      writeSide(stream, right, font);
      stream << "." << std::endl;
    } else {
      if (type == AlternateSubstitution && !right.removeFirst(left.glyphs()[0]))
        preprocessor.report(position) << "Source glyph not found in alternate list." << std::endl;
      try {
        requireLookupType(position, lookup.type, type);
        if (countsFit(type, left, right, preprocessor, position)) rules.add(left.glyphs(), right.glyphs());
      } catch (const PreprocessorPosition &) {
        // Reported; the rule is dropped and reading goes on.
      }
    }
    if (preprocessor.next() == "}") break;
  }

  if (rules.rules.empty()) return;
  switch (lookup.type) {
    case SingleSubstitution:
      compileSingle(rules, preprocessor, font, lookup);
      break;
    case MultipleSubstitution:
    case AlternateSubstitution:
      compileMultipleOrAlternate(rules, preprocessor, font, lookup);
      break;
    case LigatureSubstitution:
      compileLigatures(rules, preprocessor, lookup);
      break;
  }
}
