/*
 * Writes the three ChainContext formats shared by GSUB and GPOS, and reads them back. Formats 1
 * and 2 number the rules with numberRules and lay out their rule sets with writeRuleSets in
 * chained mode, handing back the rule tables so their records can be written later. Format 3
 * returns its block with two writers left open: one at the lookup count and one at the end, where
 * the caller writes the SequenceLookupRecords through writeSequenceLookupRecords. Reading
 * dispatches on the format and gathers the Coverage, ClassDefs, rules and records into a
 * DecodedContext.
 */
#include "opentype/ChainContext.h"

#include "opentype/Coverage.h"
#include "opentype/Decoding.h"
#include "serializer/CountField.h"

ContextSubtable writeChainContextFormat3(std::span<const std::vector<std::uint16_t>> backtrack,
                                         std::span<const std::vector<std::uint16_t>> input,
                                         std::span<const std::vector<std::uint16_t>> lookahead) {
  ContextSubtable subtable{util::makeCounted<TableBlock>(), {}, {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(3);  // format
  writer.writeUInt16(countField(backtrack.size(), "backtrack glyph lists in one context"));  // BacktrackGlyphCount
  // The backtrack lists are walked in reverse, so text order A B, with B next to the input, is
  // written as B then A.
  for (auto list = backtrack.rbegin(); list != backtrack.rend(); ++list) writer.writeOffset(writeCoverage(*list));
  writer.writeUInt16(countField(input.size(), "glyph lists in one context"));  // InputGlyphCount
  for (const auto &glyphs : input) writer.writeOffset(writeCoverage(glyphs));
  writer.writeUInt16(countField(lookahead.size(), "lookahead glyph lists in one context"));  // LookaheadGlyphCount
  for (const auto &glyphs : lookahead) writer.writeOffset(writeCoverage(glyphs));
  // The copy stands at the count, so the 0 written next can be replaced once the number of records
  // is known.
  subtable.lookupCountField = writer;
  writer.writeUInt16(0);  // SubstCount or PosCount, written with the records
  // This writer stands at the end of the block, where the records are appended after the lookahead
  // Coverage offsets.
  subtable.lookupRecords = writer;
  return subtable;
}

RuleSetSubtable writeChainContextFormat1(std::span<const ContextRule> rules) {
  // Format 1 numbering gives each rule its glyphs and a set index: the position of its first input
  // glyph in the sorted Coverage.
  NumberedRules numbered = numberRules(rules, 1);
  RuleSetSubtable subtable{util::makeCounted<TableBlock>(), {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(1);                                 // format
  writer.writeOffset(writeCoverage(numbered.coverage));  // coverageOffset
  // true selects the chained rule layout, with backtrack and lookahead sequences; each rule table
  // lands in subtable.rules, ready for its records.
  writeRuleSets(writer, numbered, true, subtable.rules);  // chainedSeqRuleSetCount, chainedSeqRuleSetOffsets
  return subtable;
}

RuleSetSubtable writeChainContextFormat2(std::span<const ContextRule> rules) {
  NumberedRules numbered = numberRules(rules, 2);
  // A part no rule uses has no classes, so its empty pointer becomes a NULL offset.
  auto classDef = [](const std::vector<std::uint16_t> &classes) {
    return classes.empty() ? util::CountedPointer<TableBlock>() : writeClassDef(classes);
  };
  RuleSetSubtable subtable{util::makeCounted<TableBlock>(), {}};
  OffsetWriter writer(subtable.block);
  writer.writeUInt16(2);                                      // format
  writer.writeOffset(writeCoverage(numbered.coverage));       // coverageOffset
  writer.writeOffset(classDef(numbered.backtrackClasses));    // backtrackClassDefOffset
  // The input ClassDef is always written, even when it is empty, because every rule has an input.
  writer.writeOffset(writeClassDef(numbered.inputClasses));   // inputClassDefOffset
  writer.writeOffset(classDef(numbered.lookaheadClasses));    // lookaheadClassDefOffset
  writeRuleSets(writer, numbered, true, subtable.rules);  // chainedClassSeqRuleSetCount, chainedClassSeqRuleSetOffsets
  return subtable;
}

DecodedContext readChainContext(OpenType::BlockReader subtable) {
  const OpenType::BlockReader start = subtable;
  DecodedContext context;
  context.format = subtable.readUInt16();  // format
  switch (context.format) {
    case 1:
      context.coverage = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
      // For format 1, readRuleSets checks the set count against the Coverage and takes each rule's
      // first glyph from it.
      readRuleSets(subtable, start, context, true);  // chainedSeqRuleSetCount, chainedSeqRuleSetOffsets
      break;
    case 2: {
      context.coverage = readCoverage(followOffset(start, subtable.readUInt16(), "Coverage table"));
      // Where no rule has backtrack or lookahead glyphs, their ClassDef may be
      // NULL: every glyph is of class 0.
      std::uint16_t backtrackClassDef = subtable.readUInt16();
      // A NULL offset leaves backtrackClasses empty, so every glyph there is class 0.
      if (backtrackClassDef != 0)
        context.backtrackClasses = readClassDef(followOffset(start, backtrackClassDef, "backtrack ClassDef table"));
      context.inputClasses = readClassDef(followOffset(start, subtable.readUInt16(), "input ClassDef table"));
      std::uint16_t lookaheadClassDef = subtable.readUInt16();
      if (lookaheadClassDef != 0)
        context.lookaheadClasses = readClassDef(followOffset(start, lookaheadClassDef, "lookahead ClassDef table"));
      // In format 2 a rule set's index is the class of its rules' first input glyph.
      readRuleSets(subtable, start, context, true);  // chainedClassSeqRuleSetCount, chainedClassSeqRuleSetOffsets
      break;
    }
    case 3:
      // backtrackGlyphCount, inputGlyphCount, lookaheadGlyphCount and
      // seqLookupCount, each followed by its array
      context.backtrackCoverages = readCoverages(subtable, start, subtable.readUInt16());
      context.inputCoverages = readCoverages(subtable, start, subtable.readUInt16());
      context.lookaheadCoverages = readCoverages(subtable, start, subtable.readUInt16());
      // The records follow the lookahead array in place and are read with the same reader.
      context.records = readSequenceLookupRecords(subtable, subtable.readUInt16());
      break;
    default:
      throwUnknownFormat("ChainContext subtable", start, context.format);
  }
  return context;
}
