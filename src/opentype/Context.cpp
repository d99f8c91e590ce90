#include "opentype/Context.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"

ContextSubtable writeContextFormat3(std::span<const std::vector<std::uint16_t>> input) {
  ContextSubtable subtable{util::makeCounted<TableBlock>(), {}, {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(3);                                                     // format
  writer.writeUInt16(countField(input.size(), "glyph lists in one context"));  // GlyphCount
  subtable.lookupCountField = writer;
  writer.writeUInt16(0);  // SubstCount or PosCount, written with the records
  for (const auto &glyphs : input) writer.writeOffset(writeCoverage(glyphs));
  subtable.lookupRecords = writer;
  return subtable;
}

void writeSequenceLookupRecords(ContextSubtable &subtable, std::span<const SequenceLookupRecord> records) {
  subtable.lookupCountField.writeUInt16(countField(records.size(), "lookup records in one context"));
  for (const SequenceLookupRecord &record : records) {
    subtable.lookupRecords.writeUInt16(record.sequenceIndex);    // SequenceIndex
    subtable.lookupRecords.writeUInt16(record.lookupListIndex);  // LookupListIndex
  }
}

namespace {

using GlyphList = std::vector<std::uint16_t>;

// A rule table's bytes before its SequenceLookupRecords.
std::size_t ruleSize(const ContextRule &rule, bool chained) {
  std::size_t sequences = 2 * (rule.input.size() - 1);
  return chained ? 8 + 2 * rule.backtrack.size() + sequences + 2 * rule.lookahead.size() : 4 + sequences;
}

// Numbers the distinct lists from `first` on in the order given and gives
// their glyphs that class in classes, indexed by glyph id.
std::map<GlyphList, std::uint16_t> numberClasses(const std::vector<const GlyphList *> &lists, std::uint16_t first,
                                                 std::vector<std::uint16_t> &classes) {
  std::map<GlyphList, std::uint16_t> classOf;
  for (const GlyphList *list : lists) {
    auto [entry, added] = classOf.try_emplace(*list, std::uint16_t(first + classOf.size()));
    if (!added || entry->second == 0) continue;
    if (!list->empty() && list->back() >= classes.size()) classes.resize(list->back() + 1u, 0);
    for (std::uint16_t glyph : *list) classes[glyph] = entry->second;
  }
  return classOf;
}

// SequenceRule, ClassSequenceRule, ChainedSequenceRule or
// ChainedClassSequenceRule, its SequenceLookupRecords written later.
util::CountedPointer<TableBlock> writeRule(const NumberedRules::Rule &rule, bool chained, ContextSubtable &table) {
  table.block = util::makeCounted<TableBlock>();
  OffsetWriter writer(table.block);
  if (chained) {
    writer.writeUInt16(countField(rule.backtrack.size(), "backtrack glyph lists in one context"));  // backtrackGlyphCount
    // backtrackSequence, nearest to the input first
    for (auto glyph = rule.backtrack.rbegin(); glyph != rule.backtrack.rend(); ++glyph) writer.writeUInt16(*glyph);
  }
  writer.writeUInt16(countField(rule.input.size(), "glyph lists in one context"));  // glyphCount or inputGlyphCount
  if (!chained) {
    table.lookupCountField = writer;
    writer.writeUInt16(0);  // seqLookupCount, written with the records
  }
  for (std::size_t i = 1; i < rule.input.size(); ++i) writer.writeUInt16(rule.input[i]);  // inputSequence
  if (chained) {
    writer.writeUInt16(countField(rule.lookahead.size(), "lookahead glyph lists in one context"));  // lookaheadGlyphCount
    for (std::uint16_t glyph : rule.lookahead) writer.writeUInt16(glyph);  // lookaheadSequence
    table.lookupCountField = writer;
    writer.writeUInt16(0);  // seqLookupCount, written with the records
  }
  table.lookupRecords = writer;
  return table.block;
}

}  // namespace

NumberedRules numberRules(std::span<const ContextRule> rules, std::uint16_t format) {
  NumberedRules numbered;
  for (const ContextRule &rule : rules)
    numbered.coverage.insert(numbered.coverage.end(), rule.input[0].begin(), rule.input[0].end());
  std::sort(numbered.coverage.begin(), numbered.coverage.end());
  numbered.coverage.erase(std::unique(numbered.coverage.begin(), numbered.coverage.end()), numbered.coverage.end());

  if (format == 1) {
    auto glyphs = [](const std::vector<GlyphList> &lists) {
      std::vector<std::uint16_t> sequence;
      for (const GlyphList &list : lists) sequence.push_back(list[0]);
      return sequence;
    };
    for (const ContextRule &rule : rules) {
      auto set = std::lower_bound(numbered.coverage.begin(), numbered.coverage.end(), rule.input[0][0]);
      numbered.rules.push_back({glyphs(rule.backtrack), glyphs(rule.input), glyphs(rule.lookahead),
                                std::uint16_t(set - numbered.coverage.begin())});
    }
    numbered.setCount = numbered.coverage.size();
    return numbered;
  }

  // The input classes: those of the first lists of the rules first, so that
  // the ClassSet array ends at the last of them. Class 0 is every glyph the
  // ClassDef leaves out; the largest list that only ever begins an input may
  // be it, as the Coverage keeps other glyphs from starting a rule. That
  // leaves its glyphs out of the ClassDef and its set out of the array.
  std::vector<const GlyphList *> backtrack, first, input, lookahead;
  std::set<GlyphList> laterInput;
  for (const ContextRule &rule : rules) {
    for (const GlyphList &list : rule.backtrack) backtrack.push_back(&list);
    first.push_back(&rule.input[0]);
    for (std::size_t i = 1; i < rule.input.size(); ++i) laterInput.insert(rule.input[i]);
    for (const GlyphList &list : rule.lookahead) lookahead.push_back(&list);
  }
  const GlyphList *classZero = nullptr;
  for (const GlyphList *list : first)
    if (!laterInput.contains(*list) && (classZero ? classZero->size() : 0) < list->size()) classZero = list;
  if (classZero) input.push_back(classZero);
  input.insert(input.end(), first.begin(), first.end());
  for (const ContextRule &rule : rules)
    for (std::size_t i = 1; i < rule.input.size(); ++i) input.push_back(&rule.input[i]);

  auto backtrackClasses = numberClasses(backtrack, 1, numbered.backtrackClasses);
  auto inputClasses = numberClasses(input, classZero ? 0 : 1, numbered.inputClasses);
  auto lookaheadClasses = numberClasses(lookahead, 1, numbered.lookaheadClasses);
  auto classes = [](const std::vector<GlyphList> &lists, const std::map<GlyphList, std::uint16_t> &classOf) {
    std::vector<std::uint16_t> sequence;
    for (const GlyphList &list : lists) sequence.push_back(classOf.at(list));
    return sequence;
  };
  for (const ContextRule &rule : rules) {
    NumberedRules::Rule &numberedRule = numbered.rules.emplace_back();
    numberedRule.backtrack = classes(rule.backtrack, backtrackClasses);
    numberedRule.input = classes(rule.input, inputClasses);
    numberedRule.lookahead = classes(rule.lookahead, lookaheadClasses);
    numberedRule.set = numberedRule.input[0];
    numbered.setCount = std::max(numbered.setCount, numberedRule.set + std::size_t(1));
  }
  return numbered;
}

void writeRuleSets(OffsetWriter &writer, const NumberedRules &numbered, bool chained,
                   std::vector<ContextSubtable> &ruleTables) {
  // The rules of each set, in the order given.
  std::vector<std::vector<std::size_t>> sets(numbered.setCount);
  for (std::size_t i = 0; i < numbered.rules.size(); ++i) sets[numbered.rules[i].set].push_back(i);
  ruleTables.resize(numbered.rules.size());
  writer.writeUInt16(countField(sets.size(), "rule sets in one context"));  // the count of rule sets
  for (const auto &set : sets) {
    if (set.empty()) {
      writer.writeOffset({});
      continue;
    }
    // SequenceRuleSet, ClassSequenceRuleSet, ChainedSequenceRuleSet or
    // ChainedClassSequenceRuleSet
    auto setBlock = util::makeCounted<TableBlock>();
    OffsetWriter setWriter(setBlock);
    setWriter.writeUInt16(countField(set.size(), "rules in one rule set"));  // the count of rules
    for (std::size_t i : set) setWriter.writeOffset(writeRule(numbered.rules[i], chained, ruleTables[i]));
    writer.writeOffset(setBlock);
  }
}

RuleSetSubtable writeContextFormat1(std::span<const ContextRule> rules) {
  NumberedRules numbered = numberRules(rules, 1);
  RuleSetSubtable subtable{util::makeCounted<TableBlock>(), {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(1);                               // format
  writer.writeOffset(writeCoverage(numbered.coverage));  // coverageOffset
  writeRuleSets(writer, numbered, false, subtable.rules);  // seqRuleSetCount, seqRuleSetOffsets
  return subtable;
}

RuleSetSubtable writeContextFormat2(std::span<const ContextRule> rules) {
  NumberedRules numbered = numberRules(rules, 2);
  RuleSetSubtable subtable{util::makeCounted<TableBlock>(), {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(2);                                     // format
  writer.writeOffset(writeCoverage(numbered.coverage));        // coverageOffset
  writer.writeOffset(writeClassDef(numbered.inputClasses));  // classDefOffset
  writeRuleSets(writer, numbered, false, subtable.rules);      // classSeqRuleSetCount, classSeqRuleSetOffsets
  return subtable;
}

std::size_t contextSubtablesSize(std::span<const ContextRule> rules, std::span<const RuleRecords> records,
                                 std::uint16_t format, bool chained) {
  auto recordsOf = [&](std::size_t rule) { return records.empty() ? RuleRecords{0, 0} : records[rule]; };
  std::size_t size = 0;
  if (format == 3) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const ContextRule &rule = rules[i];
      std::size_t listCount = rule.backtrack.size() + rule.input.size() + rule.lookahead.size();
      size += (chained ? 10 : 6) + 2 * listCount + 4 * recordsOf(i).count;
      for (const auto *part : {&rule.backtrack, &rule.input, &rule.lookahead})
        for (const GlyphList &list : *part) size += coverageSize(list);
    }
    return size;
  }
  NumberedRules numbered = numberRules(rules, format);
  // format, coverageOffset, the ClassDef offsets, the count of rule sets and
  // their offsets
  size += 6 + (format == 2 ? (chained ? 6 : 2) : 0) + 2 * numbered.setCount + coverageSize(numbered.coverage);
  if (format == 2) {
    size += classDefSize(numbered.inputClasses);
    // A part that no rule has gets no ClassDef.
    if (!numbered.backtrackClasses.empty()) size += classDefSize(numbered.backtrackClasses);
    if (!numbered.lookaheadClasses.empty()) size += classDefSize(numbered.lookaheadClasses);
  }
  // A rule table holds the rule's sequences but its first glyph or class,
  // and its records: rules that differ only in their rule set share it.
  using RuleTable = std::tuple<std::vector<std::uint16_t>, std::vector<std::uint16_t>, std::vector<std::uint16_t>,
                               std::uint32_t>;
  std::set<RuleTable> ruleTables;
  std::vector<std::uint8_t> setUsed(numbered.setCount, 0);
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const NumberedRules::Rule &rule = numbered.rules[i];
    RuleRecords own = recordsOf(i);
    std::vector<std::uint16_t> laterInput(rule.input.begin() + 1, rule.input.end());
    if (ruleTables.emplace(rule.backtrack, std::move(laterInput), rule.lookahead, own.key).second)
      size += ruleSize(rules[i], chained) + 4 * own.count;
    size += std::exchange(setUsed[rule.set], 1) ? 2 : 4;  // its offset in its set, and the set's count
  }
  return size;
}

std::optional<std::size_t> ContextClassRun::growth(const ContextRule &rule, std::size_t recordCount) const {
  // The rule table, its offset in its set and its records; at first the
  // header, the Coverage and ClassDef headers and a set's count.
  std::size_t growth = ruleSize(rule, chained_) + 2 + 4 * recordCount + (sizeBound_ == 0 ? 32 : 0);
  const std::vector<GlyphList> *parts[3] = {&rule.backtrack, &rule.input, &rule.lookahead};
  for (int part = 0; part < 3; ++part) {
    // The lists new to the part, which must be apart from the glyphs of the
    // part and from each other.
    std::set<GlyphList> added;
    std::unordered_set<std::uint16_t> addedGlyphs;
    for (const GlyphList &list : *parts[part]) {
      if (lists_[part].contains(list) || added.contains(list)) continue;
      for (std::uint16_t glyph : list)
        if (glyphs_[part].contains(glyph) || !addedGlyphs.insert(glyph).second) return std::nullopt;
      added.insert(list);
      // A ClassDef takes no more than a range of 6 bytes per glyph.
      growth += 6 * list.size();
    }
  }
  // A new first list adds its glyphs to the Coverage (at most 2 bytes each)
  // and a rule set for each glyph (Format 1: an offset and a count).
  if (!firstLists_.contains(rule.input[0])) growth += 6 * rule.input[0].size();
  if (sizeBound_ + growth > 0xFFFF) return std::nullopt;
  return growth;
}

void ContextClassRun::add(const ContextRule &rule, std::size_t recordCount) {
  sizeBound_ += *growth(rule, recordCount);
  const std::vector<GlyphList> *parts[3] = {&rule.backtrack, &rule.input, &rule.lookahead};
  for (int part = 0; part < 3; ++part)
    for (const GlyphList &list : *parts[part])
      if (lists_[part].insert(list).second) glyphs_[part].insert(list.begin(), list.end());
  firstLists_.insert(rule.input[0]);
}

namespace {

// The names of the tables of a subtable, for messages.
struct TableNames {
  const char *subtable, *ruleSet, *rule;
};

TableNames tableNames(const DecodedContext &context, bool chained) {
  if (chained)
    return context.format == 1
               ? TableNames{"ChainContext subtable", "ChainedSequenceRuleSet table", "ChainedSequenceRule table"}
               : TableNames{"ChainContext subtable", "ChainedClassSequenceRuleSet table",
                            "ChainedClassSequenceRule table"};
  return context.format == 1 ? TableNames{"Context subtable", "SequenceRuleSet table", "SequenceRule table"}
                             : TableNames{"Context subtable", "ClassSequenceRuleSet table", "ClassSequenceRule table"};
}

// count glyphs or classes at the reader, which moves past them.
std::vector<std::uint16_t> readSequence(OpenType::BlockReader &reader, std::uint16_t count) {
  checkArray(reader, count, 2);
  std::vector<std::uint16_t> sequence;
  reserveDecoded(sequence, count);
  for (std::uint16_t i = 0; i < count; ++i) sequence.push_back(reader.readUInt16());
  return sequence;
}

// An input sequence of glyphCount glyphs or classes: the first given, the
// others at the reader. A rule's input holds at least the first.
std::vector<std::uint16_t> readInputSequence(OpenType::BlockReader &reader, const OpenType::BlockReader &rule,
                                             std::uint16_t glyphCount, std::uint16_t first, const char *ruleName) {
  if (glyphCount == 0) throwMalformed(ruleName, rule, "an input of no glyphs");
  checkArray(reader, glyphCount - 1, 2);
  std::vector<std::uint16_t> input;
  reserveDecoded(input, glyphCount);
  input.push_back(first);
  for (std::uint16_t i = 1; i < glyphCount; ++i) input.push_back(reader.readUInt16());  // inputSequence
  return input;
}

// SequenceRule and ClassSequenceRule.
DecodedContext::Rule readRule(OpenType::BlockReader rule, std::uint16_t first, const char *ruleName) {
  const OpenType::BlockReader start = rule;
  std::uint16_t glyphCount = rule.readUInt16();
  std::uint16_t seqLookupCount = rule.readUInt16();
  DecodedContext::Rule decoded;
  decoded.input = readInputSequence(rule, start, glyphCount, first, ruleName);
  decoded.records = readSequenceLookupRecords(rule, seqLookupCount);
  return decoded;
}

// ChainedSequenceRule and ChainedClassSequenceRule.
DecodedContext::Rule readChainedRule(OpenType::BlockReader rule, std::uint16_t first, const char *ruleName) {
  const OpenType::BlockReader start = rule;
  DecodedContext::Rule decoded;
  decoded.backtrack = readSequence(rule, rule.readUInt16());  // backtrackGlyphCount, backtrackSequence
  std::uint16_t inputGlyphCount = rule.readUInt16();
  decoded.input = readInputSequence(rule, start, inputGlyphCount, first, ruleName);
  decoded.lookahead = readSequence(rule, rule.readUInt16());  // lookaheadGlyphCount, lookaheadSequence
  decoded.records = readSequenceLookupRecords(rule, rule.readUInt16());  // seqLookupCount, seqLookupRecords
  return decoded;
}

}  // namespace

std::vector<SequenceLookupRecord> readSequenceLookupRecords(OpenType::BlockReader &reader, std::uint16_t count) {
  checkArray(reader, count, 4);
  std::vector<SequenceLookupRecord> records;
  reserveDecoded(records, count);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t sequenceIndex = reader.readUInt16();    // sequenceIndex
    std::uint16_t lookupListIndex = reader.readUInt16();  // lookupListIndex
    records.push_back({sequenceIndex, lookupListIndex});
  }
  return records;
}

void readRuleSets(OpenType::BlockReader &reader, const OpenType::BlockReader &subtable, DecodedContext &context,
                  bool chained) {
  TableNames names = tableNames(context, chained);
  std::uint16_t setCount = reader.readUInt16();
  checkArray(reader, setCount, 2);
  std::size_t sets = setCount;
  if (context.format == 1) {
    checkCoveredRecords(names.subtable, subtable, setCount, context.coverage.size(), "rule sets");
    sets = context.coverage.size();
  }
  for (std::size_t i = 0; i < sets; ++i) {
    std::uint16_t setOffset = reader.readUInt16();
    if (setOffset == 0) continue;
    const OpenType::BlockReader setStart = followOffset(subtable, setOffset, names.ruleSet);
    OpenType::BlockReader set = setStart;
    std::uint16_t ruleCount = set.readUInt16();
    checkArray(set, ruleCount, 2);
    reserveDecoded(context.rules, ruleCount);
    auto first = std::uint16_t(context.format == 1 ? context.coverage[i] : i);
    for (std::uint16_t k = 0; k < ruleCount; ++k) {
      OpenType::BlockReader rule = followOffset(setStart, set.readUInt16(), names.rule);
      context.rules.push_back(chained ? readChainedRule(rule, first, names.rule) : readRule(rule, first, names.rule));
    }
  }
}

DecodedContext readContext(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  DecodedContext context;
  context.format = subtable.readUInt16();  // format
  switch (context.format) {
    case 1:
      context.coverage = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
      readRuleSets(subtable, start, context, false);  // seqRuleSetCount, seqRuleSetOffsets
      break;
    case 2:
      context.coverage = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
      context.inputClasses = readClassDef(followOffset(start, subtable.readUInt16(), "ClassDef table"));
      readRuleSets(subtable, start, context, false);  // classSeqRuleSetCount, classSeqRuleSetOffsets
      break;
    case 3: {
      std::uint16_t glyphCount = subtable.readUInt16();
      std::uint16_t seqLookupCount = subtable.readUInt16();
      context.inputCoverages = readCoverages(subtable, start, glyphCount);  // coverageOffsets
      context.records = readSequenceLookupRecords(subtable, seqLookupCount);
      break;
    }
    default:
      throwUnknownFormat("Context subtable", start, context.format);
  }
  return context;
}
