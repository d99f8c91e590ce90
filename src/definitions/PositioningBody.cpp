#include "definitions/PositioningBody.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <unordered_map>
#include <utility>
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
  bool group;          // a pair rule with a side that is one group: its pairs make way for those written before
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

// Pairs sorted by first glyph, then second glyph, in PairPosFormat1
// subtables: one, or when they are too many for one, several, each for a
// range of first glyphs, which shape as one.
void appendPairPosFormat1(std::span<const PairAdjustment> pairs, std::uint16_t valueFormat1,
                          std::uint16_t valueFormat2, Lookup &lookup) {
  // Where the pairs of each first glyph start.
  std::vector<std::size_t> groupStarts = runStarts(pairs, [](const PairAdjustment &pair) { return pair.firstGlyph; });
  appendWithinOffsetReach(
      lookup.subtables, groupStarts.size() - 1, pairPosFormat1HeaderSize,
      [&](std::size_t group, bool) {
        return pairSetSize(groupStarts[group + 1] - groupStarts[group], valueFormat1, valueFormat2);
      },
      [&](std::size_t begin, std::size_t end) {
        return writePairPosFormat1(pairs.subspan(groupStarts[begin], groupStarts[end] - groupStarts[begin]),
                                   valueFormat1, valueFormat2);
      });
}

// Partitions the runs of pairs that start at starts (as runStarts gives
// them, one run for each glyph) into classes of runs that hold the same
// other glyphs with the same values. Each class lists its runs in order; the
// classes come in the order of their first runs.
std::vector<std::vector<std::size_t>> equalRuns(std::span<const PairAdjustment> pairs,
                                                const std::vector<std::size_t> &starts,
                                                GlyphId PairAdjustment::*other) {
  auto sameValue = [](const ValueRecord &a, const ValueRecord &b) {
    return a.XPlacement == b.XPlacement && a.YPlacement == b.YPlacement && a.XAdvance == b.XAdvance &&
           a.YAdvance == b.YAdvance;
  };
  auto run = [&](std::size_t i) { return pairs.subspan(starts[i], starts[i + 1] - starts[i]); };
  auto sameRun = [&](std::size_t a, std::size_t b) {
    std::span<const PairAdjustment> x = run(a), y = run(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&](const PairAdjustment &p, const PairAdjustment &q) {
      return p.*other == q.*other && sameValue(p.value1, q.value1) && sameValue(p.value2, q.value2);
    });
  };
  // Runs are compared where their hashes are equal: sorting them compared
  // whole runs again and again, which took most of the time of a kerning
  // lookup by groups.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> classesByHash;
  std::vector<std::vector<std::size_t>> classes;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    for (const PairAdjustment &pair : run(i))
      for (std::uint64_t value : {std::uint64_t(pair.*other), std::uint64_t(std::uint16_t(pair.value1.XPlacement)),
                                  std::uint64_t(std::uint16_t(pair.value1.YPlacement)),
                                  std::uint64_t(std::uint16_t(pair.value1.XAdvance)),
                                  std::uint64_t(std::uint16_t(pair.value1.YAdvance)),
                                  std::uint64_t(std::uint16_t(pair.value2.XPlacement)),
                                  std::uint64_t(std::uint16_t(pair.value2.YPlacement)),
                                  std::uint64_t(std::uint16_t(pair.value2.XAdvance)),
                                  std::uint64_t(std::uint16_t(pair.value2.YAdvance))})
        mix(value);
    std::vector<std::size_t> &candidates = classesByHash[hash];
    auto found = std::find_if(candidates.begin(), candidates.end(),
                              [&](std::size_t c) { return sameRun(classes[c].front(), i); });
    if (found != candidates.end()) {
      classes[*found].push_back(i);
    } else {
      candidates.push_back(classes.size());
      classes.push_back({i});
    }
  }
  return classes;
}

// The pairs of group rules as first glyphs of equal rows, their classes.
struct GroupPairs {
  std::span<const PairAdjustment> pairs;  // by first glyph, then second glyph
  std::vector<std::size_t> rowStarts;     // where the pairs of each first glyph start
  std::vector<std::vector<std::size_t>> class1Rows;  // the rows of each first class, by lowest first glyph
};

// What a range of first classes becomes: a PairPosFormat2 subtable, or the
// pairs in PairPosFormat1 when they take fewer bytes so.
struct ClassSubtable {
  std::vector<PairAdjustment> pairs;  // of the range's first glyphs, by first glyph, then second glyph
  std::vector<GlyphId> firstGlyphs;
  std::vector<std::uint16_t> classDef1, classDef2;
  std::vector<ValueRecord> values1, values2;
  bool format2;
};

// The class subtable of first classes begin .. end-1. Its second glyphs are
// partitioned into classes of equal columns over the range's rows; class 0
// of ClassDef2 holds the glyphs of no pair, whose records are zero. Class 0
// of ClassDef1, which ClassDef1 leaves out, is the first class of most
// glyphs.
ClassSubtable classSubtable(const GroupPairs &group, std::size_t begin, std::size_t end, std::uint16_t valueFormat1,
                            std::uint16_t valueFormat2) {
  ClassSubtable range;
  std::size_t largest = begin;
  for (std::size_t c = begin; c < end; ++c) {
    if (group.class1Rows[c].size() > group.class1Rows[largest].size()) largest = c;
    for (std::size_t row : group.class1Rows[c])
      range.pairs.insert(range.pairs.end(), group.pairs.begin() + std::ptrdiff_t(group.rowStarts[row]),
                         group.pairs.begin() + std::ptrdiff_t(group.rowStarts[row + 1]));
  }
  util::radixSort(range.pairs, 2, [](const PairAdjustment &pair) { return pair.firstGlyph; });
  std::vector<std::size_t> rowStarts =
      runStarts(range.pairs, [](const PairAdjustment &pair) { return pair.firstGlyph; });
  for (std::size_t row = 0; row + 1 < rowStarts.size(); ++row)
    range.firstGlyphs.push_back(range.pairs[rowStarts[row]].firstGlyph);

  std::vector<PairAdjustment> columns = range.pairs;
  util::radixSort(columns, 4, [](const PairAdjustment &pair) {
    return std::uint32_t(pair.secondGlyph) << 16 | pair.firstGlyph;
  });
  std::vector<std::size_t> columnStarts =
      runStarts(columns, [](const PairAdjustment &pair) { return pair.secondGlyph; });
  std::vector<std::vector<std::size_t>> class2Columns = equalRuns(columns, columnStarts, &PairAdjustment::firstGlyph);
  range.classDef2.assign(std::size_t(columns.back().secondGlyph) + 1, 0);
  for (std::size_t c = 0; c < class2Columns.size(); ++c)
    for (std::size_t column : class2Columns[c])
      range.classDef2[columns[columnStarts[column]].secondGlyph] = std::uint16_t(c + 1);

  std::size_t class1Count = end - begin, class2Count = class2Columns.size() + 1;
  range.classDef1.assign(std::size_t(range.firstGlyphs.back()) + 1, 0);
  range.values1.assign(class1Count * class2Count, ValueRecord{});
  range.values2.assign(class1Count * class2Count, ValueRecord{});
  std::size_t class1 = 1;
  for (std::size_t c = begin; c < end; ++c) {
    std::size_t number = c == largest ? 0 : class1++;
    for (std::size_t row : group.class1Rows[c])
      range.classDef1[group.pairs[group.rowStarts[row]].firstGlyph] = std::uint16_t(number);
    std::size_t row = group.class1Rows[c].front();
    for (std::size_t i = group.rowStarts[row]; i < group.rowStarts[row + 1]; ++i) {
      std::size_t at = number * class2Count + range.classDef2[group.pairs[i].secondGlyph];
      range.values1[at] = group.pairs[i].value1;
      range.values2[at] = group.pairs[i].value2;
    }
  }

  std::size_t format1Size = pairPosFormat1HeaderSize;
  for (std::size_t row = 0; row + 1 < rowStarts.size(); ++row)
    format1Size += pairSetSize(rowStarts[row + 1] - rowStarts[row], valueFormat1, valueFormat2);
  range.format2 = pairPosFormat2Size(range.firstGlyphs.size(), range.classDef1, range.classDef2, valueFormat1,
                                     valueFormat2) < format1Size;
  return range;
}

// The subtables of a lookup with group rules: the pairs whose first rule is
// a glyph rule in PairPosFormat1, then the pairs of the group rules by
// classes. A class subtable decides every pair of the first glyphs it covers
// (class 0 of ClassDef2 with zero values), so the exceptions come before it,
// each first glyph is covered by one class subtable only, and the pairs that
// a glyph rule written before takes stay in its rows, hidden, so that rows
// stay alike. Returns false, appending nothing, when no range of classes
// takes fewer bytes as PairPosFormat2.
bool appendClassAdjustments(std::span<const PairAdjustment> groupPairs, std::span<const PairAdjustment> exceptions,
                            std::uint16_t valueFormat1, std::uint16_t valueFormat2, Lookup &lookup) {
  GroupPairs group{groupPairs, runStarts(groupPairs, [](const PairAdjustment &pair) { return pair.firstGlyph; }), {}};
  group.class1Rows = equalRuns(groupPairs, group.rowStarts, &PairAdjustment::secondGlyph);

  // A range has no more second classes than all the group pairs have.
  std::vector<PairAdjustment> columns(groupPairs.begin(), groupPairs.end());
  util::radixSort(columns, 2, [](const PairAdjustment &pair) { return pair.secondGlyph; });
  std::vector<std::size_t> columnStarts =
      runStarts(columns, [](const PairAdjustment &pair) { return pair.secondGlyph; });
  std::size_t class2Count = equalRuns(columns, columnStarts, &PairAdjustment::firstGlyph).size() + 1;
  std::size_t class1RecordSize = pairPosFormat2Class1Size(class2Count, valueFormat1, valueFormat2);

  // A second glyph counts once in each range: seenIn holds the last range
  // that counted it.
  std::vector<std::uint32_t> seenIn(0x10000, 0);
  std::uint32_t rangeNumber = 0;
  auto classSize = [&](std::size_t c, bool opensRange) {
    if (opensRange) ++rangeNumber;
    const std::vector<std::size_t> &rows = group.class1Rows[c];
    std::size_t size = rows.size() * pairPosFormat2FirstGlyphSize + class1RecordSize;
    for (std::size_t i = group.rowStarts[rows.front()]; i < group.rowStarts[rows.front() + 1]; ++i)
      if (std::exchange(seenIn[groupPairs[i].secondGlyph], rangeNumber) != rangeNumber)
        size += pairPosFormat2SecondGlyphSize;
    return size;
  };
  auto writeFormat2 = [&](const ClassSubtable &range) {
    return writePairPosFormat2(range.firstGlyphs, range.classDef1, range.classDef2, range.values1, range.values2,
                               valueFormat1, valueFormat2);
  };
  std::vector<ClassSubtable> ranges;
  std::vector<util::CountedPointer<TableBlock>> whole;
  appendWithinOffsetReach(
      whole, group.class1Rows.size(), pairPosFormat2HeaderSize, classSize,
      [&](std::size_t begin, std::size_t end) {
        return writeFormat2(classSubtable(group, begin, end, valueFormat1, valueFormat2));
      },
      [&](std::size_t begin, std::size_t end) {
        ranges.push_back(classSubtable(group, begin, end, valueFormat1, valueFormat2));
      });
  // The classes that fit one subtable only as laid out at once.
  if (!whole.empty()) ranges.push_back(classSubtable(group, 0, group.class1Rows.size(), valueFormat1, valueFormat2));
  if (std::none_of(ranges.begin(), ranges.end(), [](const ClassSubtable &range) { return range.format2; }))
    return false;

  if (!exceptions.empty()) appendPairPosFormat1(exceptions, valueFormat1, valueFormat2, lookup);
  for (const ClassSubtable &range : ranges) {
    if (range.format2) {
      lookup.subtables.push_back(writeFormat2(range));
      lookup.classFirstGlyphs.insert(lookup.classFirstGlyphs.end(), range.firstGlyphs.begin(),
                                     range.firstGlyphs.end());
    } else {
      appendPairPosFormat1(range.pairs, valueFormat1, valueFormat2, lookup);
    }
  }
  return true;
}

// A pair as one rule names it.
struct NamedPair {
  GlyphId first;
  GlyphId second;
  std::uint32_t rule;
};

// Every pair of a first glyph and a second glyph of a rule. A pair that
// several rules name takes the value of the rule written first; two glyph
// rules, or one rule twice, naming a pair are an error. Without group rules,
// or when classes save nothing, the pairs go into PairPosFormat1 subtables.
// Class subtables stop the lookup at every pair of the first glyphs they
// cover, so a lookup with values for the second glyph, after which a pair
// also takes the second glyph out of the next pair, keeps to glyph pairs.
void compilePairAdjustments(const Rules &rules, Preprocessor &preprocessor, OpenType::Font &font, Lookup &lookup) {
  std::vector<NamedPair> named;
  for (std::uint32_t i = 0; i < rules.rules.size(); ++i)
    for (GlyphId first : rules.firstList(rules.rules[i]))
      for (GlyphId second : rules.secondList(rules.rules[i])) named.push_back({first, second, i});
  util::radixSort(named, 4, [](const NamedPair &pair) { return std::uint32_t(pair.first) << 16 | pair.second; });

  std::vector<PairAdjustment> pairs;       // with the value of the rule written first
  std::vector<PairAdjustment> groupPairs;  // with the value of the group rule written first
  std::vector<PairAdjustment> exceptions;  // the pairs whose rule written first is a glyph rule
  for (std::size_t start = 0, end; start < named.size(); start = end) {
    bool glyphRule = false, groupRule = false;
    for (end = start; end < named.size() && named[end].first == named[start].first &&
                      named[end].second == named[start].second;
         ++end) {
      const Rule &rule = rules.rules[named[end].rule];
      if (end > start && (named[end].rule == named[end - 1].rule || (!rule.group && glyphRule)))
        preprocessor.report(preprocessor.position())
            << "Duplicate entry in input range: <" << font.glyph(named[end].first)->name() << " "
            << font.glyph(named[end].second)->name() << ">." << std::endl;
      if (rule.group && !groupRule)
        groupPairs.push_back({named[end].first, named[end].second, rule.value1, rule.value2});
      glyphRule |= !rule.group;
      groupRule |= rule.group;
    }
    const Rule &first = rules.rules[named[start].rule];
    pairs.push_back({named[start].first, named[start].second, first.value1, first.value2});
    if (!first.group) exceptions.push_back(pairs.back());
  }
  if (pairs.empty()) return;

  std::uint16_t valueFormat1 = pairs.front().value1.format, valueFormat2 = pairs.front().value2.format;
  for (const PairAdjustment &pair : pairs)
    if (lookup.pairFirstGlyphs.empty() || lookup.pairFirstGlyphs.back() != pair.firstGlyph)
      lookup.pairFirstGlyphs.push_back(pair.firstGlyph);
  if (groupPairs.empty() || valueFormat2 != 0 ||
      !appendClassAdjustments(groupPairs, exceptions, valueFormat1, valueFormat2, lookup)) {
    appendPairPosFormat1(pairs, valueFormat1, valueFormat2, lookup);
    return;
  }
  lookup.glyphPairs = std::move(pairs);
}

bool sameFormats(const std::vector<ValueRecord> &a, const std::vector<ValueRecord> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ValueRecord &x, const ValueRecord &y) { return x.format == y.format; });
}

}  // namespace

void rewriteAsGlyphPairs(Lookup &lookup) {
  lookup.subtables.clear();
  appendPairPosFormat1(lookup.glyphPairs, lookup.glyphPairs.front().value1.format,
                       lookup.glyphPairs.front().value2.format, lookup);
  lookup.glyphPairs.clear();
  lookup.classFirstGlyphs.clear();
}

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
      bool group = false;
      while (preprocessor.peek(0) != "->" && preprocessor.peek(0) != ";") {
        group |= preprocessor.peek(0) == "@";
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

      Rule rule{first, listEnds[0], listEnds.back(), values.front(), ValueRecord(), group};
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
