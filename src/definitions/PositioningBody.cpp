#include "definitions/PositioningBody.h"

#include <algorithm>
#include <array>
#include <memory>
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

// The accepted rules of a lookup. Their glyph lists share one store: a
// single adjustment has its list from first to middle, a pair adjustment
// its first list from first to middle and its second from middle to end.
struct PositioningRules {
  struct Rule {
    std::size_t first;
    std::size_t middle;
    std::size_t end;
    ValueRecord value1;
    ValueRecord value2;  // of the second glyph of a pair; empty for a single adjustment
    bool group;          // a pair rule with a side that is one group: its pairs make way for those written before
  };

  std::span<const std::uint16_t> firstList(const Rule &rule) const {
    return std::span<const std::uint16_t>(glyphs).subspan(rule.first, rule.middle - rule.first);
  }
  std::span<const std::uint16_t> secondList(const Rule &rule) const {
    return std::span<const std::uint16_t>(glyphs).subspan(rule.middle, rule.end - rule.middle);
  }

  std::vector<std::uint16_t> glyphs;
  std::vector<Rule> rules;
};

namespace {

using GlyphId = std::uint16_t;

struct SingleEntry {
  GlyphId glyph;
  std::uint32_t rule;
};

// Glyphs that share a rule's value become SinglePosFormat1 subtables when six
// or more of them stand together in value order, or when they are all that
// is left; the others go into one SinglePosFormat2 subtable.
void compileSingleAdjustments(const PositioningRules &rules, Preprocessor &preprocessor, OpenType::Font &font,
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

// A pair as one rule names it.
struct NamedPair {
  GlyphId first;
  GlyphId second;
  std::uint32_t rule;
};

// Every pair that the chosen rules name, by first glyph, then second glyph,
// then rule.
template <class Chosen>
std::vector<NamedPair> namedPairs(const PositioningRules &rules, Chosen &&chosen) {
  std::vector<NamedPair> named;
  for (std::uint32_t i = 0; i < rules.rules.size(); ++i)
    if (chosen(rules.rules[i]))
      for (GlyphId first : rules.firstList(rules.rules[i]))
        for (GlyphId second : rules.secondList(rules.rules[i])) named.push_back({first, second, i});
  util::radixSort(named, 4, [](const NamedPair &pair) { return std::uint32_t(pair.first) << 16 | pair.second; });
  return named;
}

// Each pair of named once, with the rule written first. With a
// preprocessor, a pair that two glyph rules, or one rule twice, name is
// reported.
std::vector<NamedPair> firstNamed(const std::vector<NamedPair> &named, const PositioningRules &rules,
                                  Preprocessor *preprocessor = nullptr, OpenType::Font *font = nullptr) {
  std::vector<NamedPair> firsts;
  for (std::size_t start = 0, end; start < named.size(); start = end) {
    bool glyphRule = false;
    for (end = start; end < named.size() && named[end].first == named[start].first &&
                      named[end].second == named[start].second;
         ++end) {
      bool group = rules.rules[named[end].rule].group;
      if (preprocessor && end > start && (named[end].rule == named[end - 1].rule || (!group && glyphRule)))
        preprocessor->report(preprocessor->position())
            << "Duplicate entry in input range: <" << font->glyphName(named[end].first) << " "
            << font->glyphName(named[end].second) << ">." << std::endl;
      glyphRule |= !group;
    }
    firsts.push_back(named[start]);
  }
  return firsts;
}

std::vector<PairAdjustment> adjustments(const std::vector<NamedPair> &pairs, const PositioningRules &rules) {
  std::vector<PairAdjustment> adjusted;
  adjusted.reserve(pairs.size());
  for (const NamedPair &pair : pairs)
    adjusted.push_back({pair.first, pair.second, rules.rules[pair.rule].value1, rules.rules[pair.rule].value2});
  return adjusted;
}

// Every pair of the rules, with the value of the rule written first.
std::vector<PairAdjustment> allPairs(const PositioningRules &rules) {
  return adjustments(firstNamed(namedPairs(rules, [](const PositioningRules::Rule &) { return true; }), rules), rules);
}

// No class, or no rule.
constexpr std::uint32_t none = ~std::uint32_t(0);

// The glyphs that group rules name on one side, in classes of the glyphs
// that the same group rules name: the glyphs of a class have equal rows
// (first side) or columns (second side) of the pairs of group rules.
// Classes are numbered in the order of their lowest glyphs.
struct SideClasses {
  std::vector<std::uint32_t> classOf;        // by glyph id; none for a glyph no group rule names
  std::vector<std::vector<GlyphId>> glyphs;  // of each class, in order
};

// Numbers items by equality: an item gets the number of an equal item
// numbered before, which only an item of the same hash can be, or the next
// number.
class EqualNumbering {
 public:
  template <class EqualTo>
  std::uint32_t number(std::uint64_t hash, EqualTo &&equalTo) {
    std::vector<std::uint32_t> &candidates = byHash_[hash];
    for (std::uint32_t candidate : candidates)
      if (equalTo(candidate)) return candidate;
    candidates.push_back(count_);
    return count_++;
  }

 private:
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash_;
  std::uint32_t count_ = 0;
};

SideClasses sideClasses(const PositioningRules &rules, bool firstSide, std::size_t glyphLimit) {
  std::vector<NamedPair> entries;  // a glyph and a rule that names it
  for (std::uint32_t i = 0; i < rules.rules.size(); ++i)
    if (rules.rules[i].group)
      for (GlyphId glyph : firstSide ? rules.firstList(rules.rules[i]) : rules.secondList(rules.rules[i]))
        entries.push_back({glyph, 0, i});
  util::radixSort(entries, 2, [](const NamedPair &entry) { return entry.first; });

  SideClasses sides;
  sides.classOf.assign(glyphLimit, none);
  std::vector<std::vector<std::uint32_t>> signatures;  // the rules of each class
  EqualNumbering numbering;
  std::vector<std::uint32_t> signature;
  for (std::size_t start = 0, end; start < entries.size(); start = end) {
    signature.clear();
    std::uint64_t hash = 14695981039346656037ull;
    for (end = start; end < entries.size() && entries[end].first == entries[start].first; ++end)
      if (signature.empty() || signature.back() != entries[end].rule) {
        signature.push_back(entries[end].rule);
        hash = (hash ^ entries[end].rule) * 1099511628211ull;
      }
    std::uint32_t number = numbering.number(hash, [&](std::uint32_t c) { return signatures[c] == signature; });
    if (number == signatures.size()) {
      signatures.push_back(signature);
      sides.glyphs.emplace_back();
    }
    sides.classOf[entries[start].first] = number;
    sides.glyphs[number].push_back(entries[start].first);
  }
  return sides;
}

// A pair of a first and a second class of group rules and the group rule
// written first that names it.
struct Cell {
  std::uint32_t first;
  std::uint32_t second;
  std::uint32_t rule;
};

// The pairs of group rules by classes: every glyph pair of the rules is the
// cell of the classes of its glyphs.
struct GroupPairs {
  SideClasses firsts, seconds;
  std::vector<Cell> cells;                 // by first class, then second class
  std::vector<std::uint32_t> valueIds;     // of each group rule, equal for rules of equal values
  std::vector<std::size_t> rowStarts;      // where the cells of each first class with cells start
  std::vector<std::size_t> rowOfClass;     // of each first class; rowStarts.size() - 1 for one without cells
  std::vector<std::vector<std::size_t>> class1Rows;  // the rows of equal values, in order: the first classes
  std::vector<std::size_t> class1Glyphs;             // the number of glyphs of each of those

  std::uint32_t firstClassOfRow(std::size_t row) const { return cells[rowStarts[row]].first; }
  std::span<const Cell> row(std::size_t row) const {
    return std::span(cells).subspan(rowStarts[row], rowStarts[row + 1] - rowStarts[row]);
  }
  // The group rule written first that names a glyph pair, or none.
  std::uint32_t ruleOf(GlyphId first, GlyphId second) const {
    std::uint32_t a = firsts.classOf[first], b = seconds.classOf[second];
    if (a == none || b == none || rowOfClass[a] + 1 == rowStarts.size()) return none;
    std::span<const Cell> cellsOfRow = row(rowOfClass[a]);
    auto found = std::lower_bound(cellsOfRow.begin(), cellsOfRow.end(), b,
                                  [](const Cell &cell, std::uint32_t second) { return cell.second < second; });
    return found != cellsOfRow.end() && found->second == b ? found->rule : none;
  }
};

// Partitions the runs of cells that start at starts (as runStarts gives
// them, one run for each class of one side) into sets of runs that hold the
// same classes of the other side with equal values. Each set lists its runs
// in order; the sets come in the order of their first runs.
std::vector<std::vector<std::size_t>> equalRuns(std::span<const Cell> cells, const std::vector<std::size_t> &starts,
                                                std::uint32_t Cell::*other,
                                                const std::vector<std::uint32_t> &valueIds) {
  auto run = [&](std::size_t i) { return cells.subspan(starts[i], starts[i + 1] - starts[i]); };
  auto sameRun = [&](std::size_t a, std::size_t b) {
    std::span<const Cell> x = run(a), y = run(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&](const Cell &p, const Cell &q) {
      return p.*other == q.*other && valueIds[p.rule] == valueIds[q.rule];
    });
  };
  EqualNumbering numbering;
  std::vector<std::vector<std::size_t>> sets;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const Cell &cell : run(i)) {
      hash = (hash ^ cell.*other) * 1099511628211ull;
      hash = (hash ^ valueIds[cell.rule]) * 1099511628211ull;
    }
    std::uint32_t set = numbering.number(hash, [&](std::uint32_t s) { return sameRun(sets[s].front(), i); });
    if (set == sets.size()) sets.emplace_back();
    sets[set].push_back(i);
  }
  return sets;
}

GroupPairs groupPairs(const PositioningRules &rules, std::size_t glyphLimit) {
  GroupPairs group{sideClasses(rules, true, glyphLimit), sideClasses(rules, false, glyphLimit), {}, {}, {}, {}, {}, {}};

  // Values compared by number: rules sorted by value, equal values one id.
  std::vector<std::uint32_t> byValue;
  for (std::uint32_t i = 0; i < rules.rules.size(); ++i)
    if (rules.rules[i].group) byValue.push_back(i);
  auto fields = [&](std::uint32_t rule) {
    const ValueRecord &a = rules.rules[rule].value1, &b = rules.rules[rule].value2;
    return std::array{a.XPlacement, a.YPlacement, a.XAdvance, a.YAdvance,
                      b.XPlacement, b.YPlacement, b.XAdvance, b.YAdvance};
  };
  std::stable_sort(byValue.begin(), byValue.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return fields(a) < fields(b); });
  group.valueIds.assign(rules.rules.size(), 0);
  for (std::size_t i = 1; i < byValue.size(); ++i)
    group.valueIds[byValue[i]] = group.valueIds[byValue[i - 1]] + (fields(byValue[i - 1]) != fields(byValue[i]));

  // The classes each group rule names on each side, once each.
  std::vector<std::uint32_t> stamp1(group.firsts.glyphs.size(), none), stamp2(group.seconds.glyphs.size(), none);
  std::vector<std::uint32_t> named1, named2;
  for (std::uint32_t i = 0; i < rules.rules.size(); ++i) {
    const PositioningRules::Rule &rule = rules.rules[i];
    if (!rule.group) continue;
    named1.clear();
    named2.clear();
    for (GlyphId glyph : rules.firstList(rule))
      if (std::uint32_t c = group.firsts.classOf[glyph]; std::exchange(stamp1[c], i) != i) named1.push_back(c);
    for (GlyphId glyph : rules.secondList(rule))
      if (std::uint32_t c = group.seconds.classOf[glyph]; std::exchange(stamp2[c], i) != i) named2.push_back(c);
    for (std::uint32_t a : named1)
      for (std::uint32_t b : named2) group.cells.push_back({a, b, i});
  }
  util::radixSort(group.cells, 4, [](const Cell &cell) { return cell.first << 16 | cell.second; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < group.cells.size(); ++i)
    if (kept == 0 || group.cells[kept - 1].first != group.cells[i].first ||
        group.cells[kept - 1].second != group.cells[i].second)
      group.cells[kept++] = group.cells[i];
  group.cells.resize(kept);
  if (group.cells.empty()) return group;

  group.rowStarts = runStarts(group.cells, [](const Cell &cell) { return cell.first; });
  group.rowOfClass.assign(group.firsts.glyphs.size(), group.rowStarts.size() - 1);
  for (std::size_t row = 0; row + 1 < group.rowStarts.size(); ++row) group.rowOfClass[group.firstClassOfRow(row)] = row;
  group.class1Rows = equalRuns(group.cells, group.rowStarts, &Cell::second, group.valueIds);
  for (const std::vector<std::size_t> &rows : group.class1Rows) {
    std::size_t glyphs = 0;
    for (std::size_t row : rows) glyphs += group.firsts.glyphs[group.firstClassOfRow(row)].size();
    group.class1Glyphs.push_back(glyphs);
  }
  return group;
}

// The number of second classes of equal columns over the rows of the cells,
// sorted by second class, then first class.
std::size_t columnClassCount(const std::vector<Cell> &columns, const std::vector<std::uint32_t> &valueIds) {
  return equalRuns(columns, runStarts(columns, [](const Cell &cell) { return cell.second; }), &Cell::first, valueIds)
      .size();
}

// What a range of first classes becomes: a PairPosFormat2 subtable, or the
// pairs in PairPosFormat1 when they take fewer bytes so.
struct ClassSubtable {
  std::vector<std::size_t> rows;  // of the range's first glyphs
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
ClassSubtable classSubtable(const GroupPairs &group, const PositioningRules &rules, std::size_t begin,
                            std::size_t end, std::uint16_t valueFormat1, std::uint16_t valueFormat2) {
  ClassSubtable range;
  std::size_t largest = begin;
  std::vector<Cell> columns;
  std::size_t format1Size = pairPosFormat1HeaderSize;
  for (std::size_t c = begin; c < end; ++c) {
    if (group.class1Glyphs[c] > group.class1Glyphs[largest]) largest = c;
    for (std::size_t row : group.class1Rows[c]) {
      range.rows.push_back(row);
      const std::vector<GlyphId> &glyphs = group.firsts.glyphs[group.firstClassOfRow(row)];
      range.firstGlyphs.insert(range.firstGlyphs.end(), glyphs.begin(), glyphs.end());
      std::span<const Cell> cells = group.row(row);
      columns.insert(columns.end(), cells.begin(), cells.end());
      std::size_t pairCount = 0;
      for (const Cell &cell : cells) pairCount += group.seconds.glyphs[cell.second].size();
      format1Size += glyphs.size() * pairSetSize(pairCount, valueFormat1, valueFormat2);
    }
  }
  std::sort(range.firstGlyphs.begin(), range.firstGlyphs.end());

  util::radixSort(columns, 4, [](const Cell &cell) { return cell.second << 16 | cell.first; });
  std::vector<std::size_t> columnStarts = runStarts(columns, [](const Cell &cell) { return cell.second; });
  std::vector<std::vector<std::size_t>> class2Columns = equalRuns(columns, columnStarts, &Cell::first, group.valueIds);
  GlyphId lastSecond = 0;
  for (std::size_t column = 0; column + 1 < columnStarts.size(); ++column)
    lastSecond = std::max(lastSecond, group.seconds.glyphs[columns[columnStarts[column]].second].back());
  range.classDef2.assign(std::size_t(lastSecond) + 1, 0);
  for (std::size_t c = 0; c < class2Columns.size(); ++c)
    for (std::size_t column : class2Columns[c])
      for (GlyphId glyph : group.seconds.glyphs[columns[columnStarts[column]].second])
        range.classDef2[glyph] = std::uint16_t(c + 1);

  std::size_t class1Count = end - begin, class2Count = class2Columns.size() + 1;
  range.classDef1.assign(std::size_t(range.firstGlyphs.back()) + 1, 0);
  range.values1.assign(class1Count * class2Count, ValueRecord{});
  range.values2.assign(class1Count * class2Count, ValueRecord{});
  std::size_t class1 = 1;
  for (std::size_t c = begin; c < end; ++c) {
    std::size_t number = c == largest ? 0 : class1++;
    for (std::size_t row : group.class1Rows[c])
      for (GlyphId glyph : group.firsts.glyphs[group.firstClassOfRow(row)])
        range.classDef1[glyph] = std::uint16_t(number);
    for (const Cell &cell : group.row(group.class1Rows[c].front())) {
      std::size_t at = number * class2Count + range.classDef2[group.seconds.glyphs[cell.second].front()];
      range.values1[at] = rules.rules[cell.rule].value1;
      range.values2[at] = rules.rules[cell.rule].value2;
    }
  }
  range.format2 = pairPosFormat2Size(range.firstGlyphs.size(), range.classDef1, range.classDef2, valueFormat1,
                                     valueFormat2) < format1Size;
  return range;
}

// The glyph pairs of a range's rows, by first glyph, then second glyph.
std::vector<PairAdjustment> rangePairs(const GroupPairs &group, const PositioningRules &rules,
                                       const ClassSubtable &range) {
  std::vector<PairAdjustment> pairs;
  for (std::size_t row : range.rows)
    for (GlyphId first : group.firsts.glyphs[group.firstClassOfRow(row)])
      for (const Cell &cell : group.row(row))
        for (GlyphId second : group.seconds.glyphs[cell.second])
          pairs.push_back({first, second, rules.rules[cell.rule].value1, rules.rules[cell.rule].value2});
  util::radixSort(pairs, 4,
                  [](const PairAdjustment &pair) { return std::uint32_t(pair.firstGlyph) << 16 | pair.secondGlyph; });
  return pairs;
}

// The subtables of a lookup with group rules: the pairs whose first rule is
// a glyph rule in PairPosFormat1, then the pairs of the group rules by
// classes. A class subtable decides every pair of the first glyphs it covers
// (class 0 of ClassDef2 with zero values), so the exceptions come before it,
// each first glyph is covered by one class subtable only, and the pairs that
// a glyph rule written before takes stay in its rows, hidden, so that rows
// stay alike. Returns false, appending nothing, when no range of classes
// takes fewer bytes as PairPosFormat2.
bool appendClassAdjustments(const GroupPairs &group, const PositioningRules &rules,
                            std::span<const PairAdjustment> exceptions, std::uint16_t valueFormat1,
                            std::uint16_t valueFormat2, Lookup &lookup) {
  // A range has no more second classes than all the group pairs have.
  std::vector<Cell> columns = group.cells;
  util::radixSort(columns, 2, [](const Cell &cell) { return cell.second; });
  std::size_t class2Count = columnClassCount(columns, group.valueIds) + 1;
  std::size_t class1RecordSize = pairPosFormat2Class1Size(class2Count, valueFormat1, valueFormat2);

  // A second glyph counts once in each range: seenIn holds the last range
  // that counted its class.
  std::vector<std::uint32_t> seenIn(group.seconds.glyphs.size(), 0);
  std::uint32_t rangeNumber = 0;
  auto classSize = [&](std::size_t c, bool opensRange) {
    if (opensRange) ++rangeNumber;
    std::size_t size = group.class1Glyphs[c] * pairPosFormat2FirstGlyphSize + class1RecordSize;
    for (const Cell &cell : group.row(group.class1Rows[c].front()))
      if (std::exchange(seenIn[cell.second], rangeNumber) != rangeNumber)
        size += group.seconds.glyphs[cell.second].size() * pairPosFormat2SecondGlyphSize;
    return size;
  };
  auto subtable = [&](std::size_t begin, std::size_t end) {
    return classSubtable(group, rules, begin, end, valueFormat1, valueFormat2);
  };
  auto writeFormat2 = [&](const ClassSubtable &range) {
    return writePairPosFormat2(range.firstGlyphs, range.classDef1, range.classDef2, range.values1, range.values2,
                               valueFormat1, valueFormat2);
  };
  std::vector<ClassSubtable> ranges;
  std::vector<util::CountedPointer<TableBlock>> whole;
  appendWithinOffsetReach(
      whole, group.class1Rows.size(), pairPosFormat2HeaderSize, classSize,
      [&](std::size_t begin, std::size_t end) { return writeFormat2(subtable(begin, end)); },
      [&](std::size_t begin, std::size_t end) { ranges.push_back(subtable(begin, end)); });
  // The classes that fit one subtable only as laid out at once.
  if (!whole.empty()) ranges.push_back(subtable(0, group.class1Rows.size()));
  if (std::none_of(ranges.begin(), ranges.end(), [](const ClassSubtable &range) { return range.format2; }))
    return false;

  if (!exceptions.empty()) appendPairPosFormat1(exceptions, valueFormat1, valueFormat2, lookup);
  for (const ClassSubtable &range : ranges) {
    if (range.format2) {
      lookup.subtables.push_back(writeFormat2(range));
      lookup.classFirstGlyphs.insert(lookup.classFirstGlyphs.end(), range.firstGlyphs.begin(),
                                     range.firstGlyphs.end());
    } else {
      appendPairPosFormat1(rangePairs(group, rules, range), valueFormat1, valueFormat2, lookup);
    }
  }
  return true;
}

// Whether a rule's lists name a glyph twice.
bool namesGlyphTwice(const PositioningRules &rules, const PositioningRules::Rule &rule, std::size_t glyphLimit,
                     std::vector<std::uint32_t> &seenIn, std::uint32_t &listNumber) {
  seenIn.resize(glyphLimit);
  for (std::span<const GlyphId> list : {rules.firstList(rule), rules.secondList(rule)}) {
    ++listNumber;
    for (GlyphId glyph : list)
      if (std::exchange(seenIn[glyph], listNumber) == listNumber) return true;
  }
  return false;
}

// Every pair of a first glyph and a second glyph of a rule. A pair that
// several rules name takes the value of the rule written first; two glyph
// rules, or one rule twice, naming a pair are an error. Without group rules,
// or when classes save nothing, the pairs go into PairPosFormat1 subtables.
// Class subtables stop the lookup at every pair of the first glyphs they
// cover, so a lookup with values for the second glyph, after which a pair
// also takes the second glyph out of the next pair, keeps to glyph pairs.
// The pairs of group rules are found by classes of glyphs and expanded only
// where they are written as glyph pairs.
void compilePairAdjustments(const std::shared_ptr<const PositioningRules> &rulesOwned,
                            std::span<const PreprocessorPosition> rulePositions, Preprocessor &preprocessor,
                            OpenType::Font &font, Lookup &lookup) {
  const PositioningRules &rules = *rulesOwned;
  // Arrays by glyph id reach the highest glyph of the rules.
  std::size_t glyphLimit =
      rules.glyphs.empty() ? 0 : std::size_t(*std::max_element(rules.glyphs.begin(), rules.glyphs.end())) + 1;
  // The pairs a glyph rule names, and those of a group rule that names one
  // twice, which are reported.
  std::vector<std::uint32_t> seenIn;
  std::uint32_t listNumber = 0;
  auto reported = [&](const PositioningRules::Rule &rule) {
    return !rule.group || namesGlyphTwice(rules, rule, glyphLimit, seenIn, listNumber);
  };
  std::vector<NamedPair> firsts = firstNamed(namedPairs(rules, reported), rules, &preprocessor, &font);
  std::uint16_t valueFormat1 = rules.rules.front().value1.format;
  std::uint16_t valueFormat2 = rules.rules.front().value2.format;
  bool groupRules = std::any_of(rules.rules.begin(), rules.rules.end(),
                                [](const PositioningRules::Rule &rule) { return rule.group; });
  if (!groupRules || valueFormat2 != 0) {
    std::vector<PairAdjustment> pairs = groupRules ? allPairs(rules) : adjustments(firsts, rules);
    if (pairs.empty()) return;
    for (const PairAdjustment &pair : pairs)
      if (lookup.pairFirstGlyphs.empty() || lookup.pairFirstGlyphs.back() != pair.firstGlyph)
        lookup.pairFirstGlyphs.push_back(pair.firstGlyph);
    appendPairPosFormat1(pairs, valueFormat1, valueFormat2, lookup);
    return;
  }

  GroupPairs group = groupPairs(rules, glyphLimit);
  std::vector<NamedPair> exceptions;
  // A glyph rule written after a group rule that gives one of its pairs
  // another value has no say on that pair: warned about once, at the rule.
  std::vector<bool> warned;
  for (const NamedPair &pair : firsts) {
    lookup.pairFirstGlyphs.push_back(pair.first);
    if (rules.rules[pair.rule].group) continue;
    std::uint32_t groupRule = group.ruleOf(pair.first, pair.second);
    if (pair.rule < groupRule) {
      exceptions.push_back(pair);
    } else if (groupRule != none) {
      const ValueRecord &given = rules.rules[groupRule].value1, &written = rules.rules[pair.rule].value1;
      if (!(given < written) && !(written < given)) continue;
      if (warned.empty()) warned.resize(rules.rules.size(), false);
      if (warned[pair.rule]) continue;
      warned[pair.rule] = true;
      preprocessor.report(rulePositions[pair.rule], true)
          << "The pair \"" << font.glyphName(pair.first) << " " << font.glyphName(pair.second)
          << "\" keeps the value of a group rule written before this one: this rule's value is not used for it."
          << std::endl;
    }
  }
  for (std::size_t row = 0; row + 1 < group.rowStarts.size(); ++row)
    for (GlyphId glyph : group.firsts.glyphs[group.firstClassOfRow(row)]) lookup.pairFirstGlyphs.push_back(glyph);
  std::sort(lookup.pairFirstGlyphs.begin(), lookup.pairFirstGlyphs.end());
  lookup.pairFirstGlyphs.erase(std::unique(lookup.pairFirstGlyphs.begin(), lookup.pairFirstGlyphs.end()),
                               lookup.pairFirstGlyphs.end());
  if (lookup.pairFirstGlyphs.empty()) return;

  if (group.cells.empty() ||
      !appendClassAdjustments(group, rules, adjustments(exceptions, rules), valueFormat1, valueFormat2, lookup)) {
    appendPairPosFormat1(group.cells.empty() ? adjustments(firsts, rules) : allPairs(rules), valueFormat1,
                         valueFormat2, lookup);
    return;
  }
  lookup.pairRules = rulesOwned;
}

bool sameFormats(const std::vector<ValueRecord> &a, const std::vector<ValueRecord> &b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ValueRecord &x, const ValueRecord &y) { return x.format == y.format; });
}

}  // namespace

void rewriteAsGlyphPairs(Lookup &lookup) {
  std::vector<PairAdjustment> pairs = allPairs(*lookup.pairRules);
  lookup.subtables.clear();
  appendPairPosFormat1(pairs, pairs.front().value1.format, pairs.front().value2.format, lookup);
  lookup.pairRules.reset();
  lookup.classFirstGlyphs.clear();
}

void parsePositioningBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup) {
  lookup.table = LayoutTable::GPOS;
  auto owned = std::make_shared<PositioningRules>();
  PositioningRules &rules = *owned;
  std::vector<std::size_t> listEnds;
  std::vector<ValueRecord> values;
  std::vector<PreprocessorPosition> valuePositions;
  std::vector<ValueRecord> previousValues;
  std::vector<PreprocessorPosition> rulePositions;  // of the accepted rules
  try {
    for (;;) {
      PreprocessorPosition position = preprocessor.position();
      std::size_t first = rules.glyphs.size();
      listEnds.clear();
      bool group = false;
      auto endsLists = [&](const util::String &token) {
        return token == "->" || token == ";" || endsRule(token, font, "pos");
      };
      while (!endsLists(preprocessor.peek(0))) {
        group |= preprocessor.peek(0) == "@";
        appendGlyphList(preprocessor, font, groups, rules.glyphs);
        listEnds.push_back(rules.glyphs.size());
      }
      if (preprocessor.peek(0) == "->") preprocessor.skip(1);
      values.clear();
      valuePositions.clear();
      auto endsValues = [&](const util::String &token) { return token == ";" || endsRule(token, font, "pos"); };
      while (!endsValues(preprocessor.peek(0))) {
        valuePositions.push_back(preprocessor.position());
        values.push_back(parseValueRecord(preprocessor));
      }
      expectEnd(preprocessor);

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

      if (rules.rules.empty() && type == LookupType::PairPos && values.front().format == ValueRecord::XPlacementBit) {
        lookup.placementOnlyPosition = valuePositions.front();
        lookup.placementOnlyValue = values.front().XPlacement;
      }
      PositioningRules::Rule rule{first, listEnds[0], listEnds.back(), values.front(), ValueRecord(), group};
      if (values.size() == 2) rule.value2 = values[1];
      rules.rules.push_back(rule);
      rulePositions.push_back(position);
      std::swap(values, previousValues);
      if (preprocessor.next() == "}") break;
    }

    if (rules.rules.empty()) return;
    if (lookup.type == LookupType::SinglePos)
      compileSingleAdjustments(rules, preprocessor, font, lookup);
    else
      compilePairAdjustments(owned, rulePositions, preprocessor, font, lookup);
  } catch (const PreprocessorPosition &thrown) {
    preprocessor.report(thrown) << "Unknown positioning format." << std::endl;
    skipToClosingBrace(preprocessor);
    lookup.subtables.clear();
  }
}
