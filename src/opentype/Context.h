#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "opentype/ClassDef.h"
#include "serializer/OffsetWriter.h"
#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// Applies the lookup at LookupListIndex at the glyph at SequenceIndex of the
// input sequence.
struct SequenceLookupRecord {
  std::uint16_t sequenceIndex;
  std::uint16_t lookupListIndex;
};

// A Format 3 context or chaining context subtable whose SequenceLookupRecords
// are written once the LookupList is known: the writers stand at its
// SubstCount/PosCount field and at its end, where the records go.
struct ContextSubtable {
  util::CountedPointer<TableBlock> block;
  OffsetWriter lookupCountField;
  OffsetWriter lookupRecords;
};

// ContextSubstFormat3 and ContextPosFormat3, which share their layout: one
// Coverage per input glyph list, each list sorted and free of duplicates.
ContextSubtable writeContextFormat3(std::span<const std::vector<std::uint16_t>> input);

// Completes the subtable with its records, in the given order.
void writeSequenceLookupRecords(ContextSubtable &subtable, std::span<const SequenceLookupRecord> records);

// A context or chaining context subtable as read, of any format.
// Backtrack sequences are kept as stored: the glyph just before the input
// comes first.
struct DecodedContext {
  std::uint16_t format = 3;
  // Formats 1 and 2: the glyphs a rule may start at.
  std::vector<std::uint16_t> coverage;
  // Format 2: the classes of the backtrack, input and lookahead glyphs (a
  // context subtable has the input classes only).
  std::vector<ClassedGlyph> backtrackClasses;
  std::vector<ClassedGlyph> inputClasses;
  std::vector<ClassedGlyph> lookaheadClasses;
  // Formats 1 and 2: the rules in the order they are tried, by rule set (in
  // Coverage order for Format 1, class order for Format 2), then in the
  // order of the set. Their sequences hold glyphs (Format 1) or classes
  // (Format 2); the input begins with the glyph or class of its rule set.
  struct Rule {
    std::vector<std::uint16_t> backtrack;
    std::vector<std::uint16_t> input;
    std::vector<std::uint16_t> lookahead;
    std::vector<SequenceLookupRecord> records;
  };
  std::vector<Rule> rules;
  // Format 3: one Coverage per position, and the lookups applied.
  std::vector<std::vector<std::uint16_t>> backtrackCoverages;
  std::vector<std::vector<std::uint16_t>> inputCoverages;
  std::vector<std::vector<std::uint16_t>> lookaheadCoverages;
  std::vector<SequenceLookupRecord> records;
};

// A ContextSubst or ContextPos subtable of Format 1, 2 or 3.
DecodedContext readContext(OpenType::BlockReader subtable);

// What readContext and readChainContext share.

// The SequenceLookupRecords at the reader, which moves past them.
std::vector<SequenceLookupRecord> readSequenceLookupRecords(OpenType::BlockReader &reader, std::uint16_t count);

// Reads the rule sets of a Format 1 or 2 subtable, chained or not, into
// context.rules. The reader stands at their count, followed by their offsets
// from the start of the subtable; a NULL offset is a set without rules. A
// Format 1 subtable has a set for each glyph of context.coverage, those of
// Format 2 are of the classes from 0 up; the input of each rule begins with
// the glyph or class of its set.
void readRuleSets(OpenType::BlockReader &reader, const OpenType::BlockReader &subtable, DecodedContext &context,
                  bool chained);
