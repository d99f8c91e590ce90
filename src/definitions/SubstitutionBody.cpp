#include "definitions/SubstitutionBody.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "glyphsets/GroupTable.h"
#include "opentype/AlternateSubst.h"
#include "opentype/LigatureSubst.h"
#include "opentype/MultipleSubst.h"
#include "opentype/SingleSubst.h"
#include "serializer/CountField.h"
#include "serializer/SubtableSplit.h"
#include "source/ParserPrimitives.h"
#include "util/RadixSort.h"

namespace {

using GlyphId = std::uint16_t;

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

// The type of substitution the rule's shape makes; none for a shape that fits
// no type.
std::optional<LookupType> classify(const RuleSide &left, const RuleSide &right) {
  if (left.listCount() == 1 && right.listCount() == 1) {
    std::size_t from = left.list(0).size();
    std::size_t to = right.list(0).size();
    if (from == to) return LookupType::SingleSubst;
    if (from == 1 && to >= 2) return LookupType::AlternateSubst;
    return std::nullopt;
  }
  if (left.listCount() == 1) {
    if (left.list(0).size() == 1 && right.allSingle()) return LookupType::MultipleSubst;
    return std::nullopt;
  }
  if (left.allSingle() && right.listCount() == 1 && right.list(0).size() == 1) return LookupType::LigatureSubst;
  return std::nullopt;
}

// " a" for a list of one glyph, " [n glyphs]" for any other.
void writeSide(std::ostream &stream, const RuleSide &side, OpenType::Font &font) {
  for (std::size_t i = 0; i < side.listCount(); ++i) {
    std::span<const GlyphId> list = side.list(i);
    if (list.size() == 1) {
      stream << ' ' << font.glyphName(list[0]);
    } else {
      stream << " [" << list.size() << " glyphs]";
    }
  }
}

// Whether the counts a rule gives its subtable fit their 16-bit fields; one
// that does not is reported at the rule.
bool countsFit(LookupType type, const RuleSide &left, const RuleSide &right, Preprocessor &preprocessor,
               const PreprocessorPosition &position) {
  switch (type) {
    case LookupType::MultipleSubst:
      return countFits(right.listCount(), "glyphs in one sequence", preprocessor.diagnostics(), position);
    case LookupType::AlternateSubst:
      return countFits(right.list(0).size(), "alternates of one glyph", preprocessor.diagnostics(), position);
    case LookupType::LigatureSubst:
      return countFits(left.listCount(), "components in one ligature", preprocessor.diagnostics(), position);
    default:
      return true;
  }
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
  // Single substitution rules made multiple substitutions by one glyph:
  // one rule per pair of their lists, in the written order.
  void makeSequences() {
    std::vector<Rule> single = std::move(rules);
    std::vector<GlyphId> glyphs = std::move(glyphs_);
    rules.clear();
    glyphs_.clear();
    for (const Rule &rule : single)
      for (std::uint32_t i = 0; i < rule.fromCount; ++i)
        add(std::span(glyphs).subspan(rule.first + i, 1), std::span(glyphs).subspan(rule.first + rule.fromCount + i, 1));
  }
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

// The DeltaGlyphID that takes the glyph to its substitute, modulo 65536.
std::int16_t deltaOf(const GlyphSubstitute &pair) { return std::int16_t(std::uint16_t(pair.substitute - pair.glyph)); }

void compileSingle(const RuleList &rules, Preprocessor &preprocessor, OpenType::Font &font, Lookup &lookup) {
  std::vector<GlyphSubstitute> pairs;
  for (const Rule &rule : rules.rules) {
    std::span<const GlyphId> from = rules.from(rule);
    std::span<const GlyphId> to = rules.to(rule);
    for (std::size_t i = 0; i < from.size(); ++i) pairs.push_back({from[i], to[i]});
  }
  util::radixSort(pairs, 4,
                  [](const GlyphSubstitute &pair) { return std::uint32_t(pair.glyph) << 16 | pair.substitute; });
  reportDuplicates(preprocessor, font,
                   removeRepeatedGlyphs(pairs, [](const GlyphSubstitute &pair) { return pair.glyph; }));
  lookup.singleSubstitutions.assign(1, pairs);

  // By delta as a signed value, then by source glyph.
  util::radixSort(pairs, 4, [](const GlyphSubstitute &pair) {
    return std::uint32_t(std::uint16_t(deltaOf(pair)) ^ 0x8000) << 16 | pair.glyph;
  });
  // Runs of one delta become Format 1 subtables when long enough, or when
  // they are all that is left; the rest goes into one Format 2 subtable.
  std::vector<GlyphSubstitute> rest;
  std::vector<GlyphId> run;
  std::size_t left = pairs.size();
  for (std::size_t start = 0; start < pairs.size();) {
    std::size_t end = start;
    while (end < pairs.size() && deltaOf(pairs[end]) == deltaOf(pairs[start])) ++end;
    std::size_t length = end - start;
    if (length >= 6 || (length >= 3 && length == left)) {
      run.clear();
      for (std::size_t i = start; i < end; ++i) run.push_back(pairs[i].glyph);
      lookup.subtables.push_back(writeSingleSubstFormat1(run, deltaOf(pairs[start])));
      left -= length;
    } else {
      rest.insert(rest.end(), pairs.begin() + std::ptrdiff_t(start), pairs.begin() + std::ptrdiff_t(end));
    }
    start = end;
  }
  if (rest.empty()) return;
  util::radixSort(rest, 2, [](const GlyphSubstitute &pair) { return pair.glyph; });
  // Glyphs too many for one subtable go into several, each for a range of
  // glyphs.
  appendWithinOffsetReach(
      lookup.subtables, rest.size(), singleSubstFormat2HeaderSize,
      [](std::size_t, bool) { return singleSubstFormat2GlyphSize; },
      [&](std::size_t begin, std::size_t end) {
        return writeSingleSubstFormat2(std::span(rest).subspan(begin, end - begin));
      });
}

// Multiple substitution subtables of the sequences, within the reach of
// their offsets.
void appendMultipleSubst(Lookup &lookup, std::span<const GlyphSequence> sequences) {
  appendWithinOffsetReach(
      lookup.subtables, sequences.size(), multipleSubstHeaderSize,
      [&](std::size_t i, bool) { return sequenceSize(sequences[i]); },
      [&](std::size_t begin, std::size_t end) { return writeMultipleSubst(sequences.subspan(begin, end - begin)); });
}

// Multiple and alternate substitution: one subtable with one Sequence or
// AlternateSet per source glyph.
void compileMultipleOrAlternate(RuleList &rules, Preprocessor &preprocessor, OpenType::Font &font, Lookup &lookup) {
  rules.sortBySourceGlyph();
  reportDuplicates(preprocessor, font,
                   removeRepeatedGlyphs(rules.rules, [&](const Rule &rule) { return rules.sourceGlyph(rule); }));

  // Glyphs too many for one subtable go into several, each for a range of
  // glyphs, which substitute as one.
  bool multiple = lookup.type == LookupType::MultipleSubst;
  appendWithinOffsetReach(
      lookup.subtables, rules.rules.size(), multiple ? multipleSubstHeaderSize : alternateSubstHeaderSize,
      [&](std::size_t i, bool) {
        const Rule &rule = rules.rules[i];
        return multiple ? sequenceSize({rules.sourceGlyph(rule), rules.to(rule)})
                        : alternateSetSize({rules.sourceGlyph(rule), rules.to(rule)});
      },
      [&](std::size_t begin, std::size_t end) {
        std::span<const Rule> range = std::span(rules.rules).subspan(begin, end - begin);
        if (multiple) {
          std::vector<GlyphSequence> sequences;
          for (const Rule &rule : range) sequences.push_back({rules.sourceGlyph(rule), rules.to(rule)});
          return writeMultipleSubst(sequences);
        } else {
          std::vector<GlyphAlternates> alternateSets;
          for (const Rule &rule : range) alternateSets.push_back({rules.sourceGlyph(rule), rules.to(rule)});
          return writeAlternateSubst(alternateSets);
        }
      });
}

void writeComponents(std::ostream &stream, std::span<const GlyphId> components, OpenType::Font &font) {
  stream << '"';
  for (std::size_t i = 0; i < components.size(); ++i) stream << (i == 0 ? "" : " ") << font.glyphName(components[i]);
  stream << '"';
}

// Shapers apply the first ligature of a LigatureSet whose components match,
// so a ligature never applies when one written before it has components that
// begin its own ("f i" before "f i l") or are the same. The ligatures enter a
// table of open addressing by the hash of their components in written order,
// each after looking up the beginnings of its own; one that never applies
// need not enter, as a ligature that takes its glyphs begins whatever it
// would begin, and was written before it.
void warnAboutShadowedLigatures(const RuleList &rules, std::span<const Rule> written,
                                std::span<const PreprocessorPosition> positions, Preprocessor &preprocessor,
                                OpenType::Font &font) {
  constexpr std::uint32_t empty = ~std::uint32_t(0);
  const std::size_t mask = std::bit_ceil(2 * written.size()) - 1;
  std::vector<std::uint32_t> slots(mask + 1, empty);  // rule indices
  std::vector<std::uint64_t> hashes(mask + 1);
  for (std::uint32_t i = 0; i < written.size(); ++i) {
    std::span<const GlyphId> components = rules.from(written[i]);
    std::uint64_t hash = 0xcbf29ce484222325;
    std::uint32_t taking = empty;
    // Of the ligatures that begin it, the one written first takes its glyphs.
    for (std::size_t length = 1; length <= components.size(); ++length) {
      hash = (hash ^ components[length - 1]) * 0x100000001b3;
      if (length < 2) continue;
      for (std::size_t slot = hash & mask; slots[slot] != empty; slot = (slot + 1) & mask) {
        std::span<const GlyphId> other = rules.from(written[slots[slot]]);
        if (hashes[slot] == hash && std::ranges::equal(other, components.first(length))) {
          taking = std::min(taking, slots[slot]);
          break;
        }
      }
    }
    if (taking == empty) {
      std::size_t slot = hash & mask;
      while (slots[slot] != empty) slot = (slot + 1) & mask;
      slots[slot] = i;
      hashes[slot] = hash;
      continue;
    }
    std::ostream &stream = preprocessor.report(positions[i], true);
    stream << "The ligature of ";
    writeComponents(stream, components, font);
    stream << " never applies: the ligature of ";
    writeComponents(stream, rules.from(written[taking]), font);
    stream << ", written before it, takes its glyphs first." << std::endl;
  }
}

// A lookup with more ligatures for one first glyph than LigatureCount holds
// is reported and gets no subtable. positions are those of the rules, in
// written order; the ligatures that never apply are warned about once the
// lookup fits.
void compileLigatures(RuleList &rules, std::span<const PreprocessorPosition> positions, Preprocessor &preprocessor,
                      OpenType::Font &font, Lookup &lookup) {
  const std::vector<Rule> written = rules.rules;
  rules.sortBySourceGlyph();
  const std::vector<Rule> &sorted = rules.rules;
  for (std::size_t start = 0; start < sorted.size();) {
    std::size_t end = start + 1;
    while (end < sorted.size() && rules.sourceGlyph(sorted[end]) == rules.sourceGlyph(sorted[start])) ++end;
    if (!countFits(end - start, "ligatures with one first glyph", preprocessor.diagnostics(), lookup.position)) return;
    start = end;
  }
  warnAboutShadowedLigatures(rules, written, positions, preprocessor, font);
  std::vector<Ligature> ligatures;
  ligatures.reserve(sorted.size());
  for (const Rule &rule : sorted) {
    std::span<const GlyphId> components = rules.from(rule);
    ligatures.push_back({components[0], components.subspan(1), rules.to(rule)[0]});
  }

  // Ligatures too many for one subtable go into several, each for a range
  // of first glyphs, which substitute as one.
  std::span<const Ligature> all(ligatures);
  // Where the ligatures of each first glyph start.
  std::vector<std::size_t> setStarts = runStarts(all, [](const Ligature &ligature) { return ligature.firstGlyph; });
  appendWithinOffsetReach(
      lookup.subtables, setStarts.size() - 1, ligatureSubstHeaderSize,
      [&](std::size_t set, bool) { return ligatureSetSize(all.subspan(setStarts[set], setStarts[set + 1] - setStarts[set])); },
      [&](std::size_t begin, std::size_t end) {
        return writeLigatureSubst(all.subspan(setStarts[begin], setStarts[end] - setStarts[begin]));
      });
}

// The group a side of a rule is about to name when it is one group written
// on its own, not a difference; null otherwise.
util::CountedPointer<GlyphGroup> bareGroup(Preprocessor &preprocessor, const GroupTable &groups) {
  if (preprocessor.peek(0) != "@") return {};
  util::String after = preprocessor.peek(2);
  if (after != "->" && after != ";") return {};
  return groups.find(preprocessor.peek(1));
}

// "sub @a -> @b" pairs the glyphs of two groups in glyph id order. Where
// that is not the order they are written in, the first glyph of @a written
// whose substitute differs from the glyph of @b written at its place is
// warned about.
void warnAboutGroupOrder(const GlyphGroup &from, const GlyphGroup &to, Preprocessor &preprocessor,
                         const PreprocessorPosition &position, OpenType::Font &font) {
  const std::vector<GlyphId> &fromSorted = from.glyphs->glyphs;
  const std::vector<GlyphId> &toSorted = to.glyphs->glyphs;
  if (fromSorted.size() != toSorted.size() || (from.writtenOrder.empty() && to.writtenOrder.empty())) return;
  const std::vector<GlyphId> &fromWritten = from.writtenOrder.empty() ? fromSorted : from.writtenOrder;
  const std::vector<GlyphId> &toWritten = to.writtenOrder.empty() ? toSorted : to.writtenOrder;
  for (std::size_t i = 0; i < fromWritten.size(); ++i) {
    auto place = std::lower_bound(fromSorted.begin(), fromSorted.end(), fromWritten[i]) - fromSorted.begin();
    GlyphId substitute = toSorted[std::size_t(place)];
    if (substitute == toWritten[i]) continue;
    preprocessor.report(position, true) << "\"@" << from.name << " -> @" << to.name
                                        << "\" pairs the glyphs of the groups in glyph id order, not as written: \""
                                        << font.glyphName(fromWritten[i]) << "\" becomes \""
                                        << font.glyphName(substitute) << "\", not \""
                                        << font.glyphName(toWritten[i]) << "\"." << std::endl;
    return;
  }
}

}  // namespace

void parseSubstitutionBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup) {
  lookup.table = LayoutTable::GSUB;
  RuleList rules;
  std::vector<PreprocessorPosition> ligaturePositions;
  RuleSide left;
  RuleSide right;
  for (;;) {
    PreprocessorPosition position = preprocessor.position();
    left.clear();
    right.clear();
    auto endsSide = [&](bool left) {
      const util::String &token = preprocessor.peek(0);
      return token == ";" || (left && token == "->") || endsRule(token, font, "sub");
    };
    util::CountedPointer<GlyphGroup> leftGroup = bareGroup(preprocessor, groups);
    while (!endsSide(true)) left.appendList(preprocessor, font, groups);
    if (preprocessor.peek(0) == "->") preprocessor.skip(1);
    util::CountedPointer<GlyphGroup> rightGroup = bareGroup(preprocessor, groups);
    while (!endsSide(false)) right.appendList(preprocessor, font, groups);
    expectEnd(preprocessor);

    if (left.listCount() == 0 || right.listCount() == 0) {
      preprocessor.report(position) << "Glyph names expected before and after \"->\"." << std::endl;
      break;
    }
    std::optional<LookupType> type = classify(left, right);
    if (!type) {
      std::ostream &stream = preprocessor.report(position);
      stream << "Unknown substitution format:";
      writeSide(stream, left, font);
      stream << " ->";
      writeSide(stream, right, font);
      stream << "." << std::endl;
    } else {
      if (type == LookupType::SingleSubst && leftGroup && rightGroup)
        warnAboutGroupOrder(*leftGroup, *rightGroup, preprocessor, position, font);
      if (type == LookupType::AlternateSubst && !right.removeFirst(left.glyphs()[0]))
        preprocessor.report(position) << "Source glyph not found in alternate list." << std::endl;
      try {
        // Among multiple substitutions, single ones are multiple
        // substitutions by one glyph.
        bool bySequences = false;
        if (type == LookupType::MultipleSubst && lookup.type == LookupType::SingleSubst) {
          rules.makeSequences();
          lookup.type = LookupType::MultipleSubst;
        } else if (type == LookupType::SingleSubst && lookup.type == LookupType::MultipleSubst) {
          type = LookupType::MultipleSubst;
          bySequences = true;
        }
        requireLookupType(preprocessor.diagnostics(), position, lookup, *type);
        if (bySequences) {
          for (std::size_t i = 0; i < left.glyphs().size(); ++i)
            rules.add(left.glyphs().subspan(i, 1), right.glyphs().subspan(i, 1));
        } else if (countsFit(*type, left, right, preprocessor, position)) {
          rules.add(left.glyphs(), right.glyphs());
          if (type == LookupType::LigatureSubst) ligaturePositions.push_back(position);
        }
      } catch (const PreprocessorPosition &) {
        // Reported; the rule is dropped and reading goes on.
      }
    }
    if (preprocessor.next() == "}") break;
  }

  if (rules.rules.empty()) return;
  switch (*lookup.type) {
    case LookupType::SingleSubst:
      compileSingle(rules, preprocessor, font, lookup);
      break;
    case LookupType::MultipleSubst:
    case LookupType::AlternateSubst:
      compileMultipleOrAlternate(rules, preprocessor, font, lookup);
      break;
    case LookupType::LigatureSubst:
      compileLigatures(rules, ligaturePositions, preprocessor, font, lookup);
      break;
    default:
      break;
  }
}

void rewriteAsMultipleSubstitution(Lookup &lookup) {
  // The subtables of each definition in turn, as the first subtable that
  // covers a glyph decides.
  lookup.subtables.clear();
  std::vector<GlyphSequence> sequences;
  for (const auto &pairs : lookup.singleSubstitutions) {
    sequences.clear();
    for (const GlyphSubstitute &pair : pairs) sequences.push_back({pair.glyph, std::span(&pair.substitute, 1)});
    appendMultipleSubst(lookup, sequences);
  }
  lookup.singleSubstitutions.clear();
  lookup.type = LookupType::MultipleSubst;
}
