#include "opentype/Context.h"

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
