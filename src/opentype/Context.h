#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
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

// A Format 3 context or chaining context subtable, or a rule table of a
// Format 1 or 2 subtable (SequenceRule, ClassSequenceRule, ChainedSequenceRule
// or ChainedClassSequenceRule), whose SequenceLookupRecords are written once
// the LookupList is known: the writers stand at its SubstCount/PosCount
// (seqLookupCount) field and at its end, where the records go.
struct ContextSubtable {
  util::CountedPointer<TableBlock> block;
  OffsetWriter lookupCountField;
  OffsetWriter lookupRecords;
};

// ContextSubstFormat3 and ContextPosFormat3, which share their layout: one
// Coverage per input glyph list, each list sorted and free of duplicates.
ContextSubtable writeContextFormat3(std::span<const std::vector<std::uint16_t>> input);

// The glyph lists of one context rule, each sorted and free of duplicates;
// the backtrack in text order. A rule of a context subtable that does not
// chain has an input only.
struct ContextRule {
  std::vector<std::vector<std::uint16_t>> backtrack;
  std::vector<std::vector<std::uint16_t>> input;
  std::vector<std::vector<std::uint16_t>> lookahead;
};

// A Format 1 or 2 subtable and the table of each of its rules, in the order
// the rules were given, for their SequenceLookupRecords.
struct RuleSetSubtable {
  util::CountedPointer<TableBlock> block;
  std::vector<ContextSubtable> rules;
};

// ContextSubstFormat1 and ContextPosFormat1: every list of every rule is one
// glyph. The rules of one first glyph are tried in the order given.
RuleSetSubtable writeContextFormat1(std::span<const ContextRule> rules);

// ContextSubstFormat2 and ContextPosFormat2: every two input lists of the
// rules are equal or apart (see ContextClassRun), each distinct list a
// class. The rules of one first class are tried in the order given.
RuleSetSubtable writeContextFormat2(std::span<const ContextRule> rules);

// The SequenceLookupRecords of a rule before they are written: rules of
// equal keys get equal records, count of them.
struct RuleRecords {
  std::uint32_t key;
  std::size_t count;
};

// The bytes of the Format 1 or 2 subtable of the rules (chained: the
// ChainContext subtable), or of the Format 3 subtables of the rules, one each,
// with the records of each rule. A rule table of equal bytes in several rule
// sets, such as the rules of one class before and after the input with the
// same records, counts once, as the subtable holds it once. The Coverage
// tables of Format 3 subtables count in each: in a table that needs
// extension lookups, each subtable is laid out with copies of its own.
std::size_t contextSubtablesSize(std::span<const ContextRule> rules, std::span<const RuleRecords> records,
                                 std::uint16_t format, bool chained);

// Rules that may share one Format 2 subtable, and so one Format 1 subtable
// where every list is one glyph: in each part (backtrack, input, lookahead)
// every two lists are equal or apart, so that each distinct list is a class
// of the part's ClassDef, and the subtable stays within reach of its 16-bit
// offsets by an upper bound of its size.
class ContextClassRun {
 public:
  explicit ContextClassRun(bool chained) : chained_(chained) {}

  // Whether the rule, with recordCount SequenceLookupRecords, can join.
  bool fits(const ContextRule &rule, std::size_t recordCount) const {
    return growth(rule, recordCount).has_value();
  }
  // Adds a rule that fits.
  void add(const ContextRule &rule, std::size_t recordCount);

 private:
  // What the rule adds to the size bound, if it can join.
  std::optional<std::size_t> growth(const ContextRule &rule, std::size_t recordCount) const;

  bool chained_;
  // The distinct lists of each part (backtrack, input, lookahead) and the
  // glyphs they hold, and the lists that begin an input.
  std::set<std::vector<std::uint16_t>> lists_[3];
  std::unordered_set<std::uint16_t> glyphs_[3];
  std::set<std::vector<std::uint16_t>> firstLists_;
  std::size_t sizeBound_ = 0;
};

// Completes the subtable with its records, in the given order.
void writeSequenceLookupRecords(ContextSubtable &subtable, std::span<const SequenceLookupRecord> records);

// What the writers of Formats 1 and 2 share.

// The rules with their lists as glyphs (Format 1) or classes (Format 2), as
// they are written, and what the subtable lists besides.
struct NumberedRules {
  struct Rule {
    std::vector<std::uint16_t> backtrack, input, lookahead;  // the backtrack in text order
    std::uint16_t set;  // its rule set: the Coverage Index of its first glyph, or its first class
  };
  std::vector<Rule> rules;
  std::size_t setCount = 0;
  std::vector<std::uint16_t> coverage;  // the first input glyphs of all rules, sorted
  // Format 2: the class of every glyph, indexed by glyph id, of each part.
  std::vector<std::uint16_t> backtrackClasses, inputClasses, lookaheadClasses;
};
NumberedRules numberRules(std::span<const ContextRule> rules, std::uint16_t format);

// Writes the rule set count and the offsets to the rule sets at the writer,
// rule sets without rules as NULL, and fills ruleTables with the rule tables
// in the order of numbered.rules.
void writeRuleSets(OffsetWriter &writer, const NumberedRules &numbered, bool chained,
                   std::vector<ContextSubtable> &ruleTables);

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
