#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opentype/ChainContext.h"
#include "opentype/Context.h"
#include "serializer/BlockTree.h"

namespace {

using Records = std::vector<std::vector<SequenceLookupRecord>>;

// Each rule set lists its rules in the order given; each rule table keeps
// its lookup records at its end, written after the subtable.
TEST(ContextEncoders, RuleSetFormatsWriteEveryFieldInOrder) {
  struct Case {
    const char *format;
    RuleSetSubtable subtable;
    Records records;  // of the rules, in the order given
    const char *expected;
  } cases[] = {
      // format, coverageOffset, seqRuleSetCount, seqRuleSetOffsets (glyphs 2
      // and 5); SequenceRuleSet: seqRuleCount, seqRuleOffsets; SequenceRule:
      // glyphCount, seqLookupCount, inputSequence[glyphCount - 1],
      // seqLookupRecords (sequenceIndex, lookupListIndex)
      {"ContextFormat1",
       writeContextFormat1(std::vector<ContextRule>{{{}, {{5}, {7}}, {}}, {{}, {{2}, {3}, {4}}, {}}, {{}, {{5}}, {}}}),
       {{{1, 3}}, {}, {{0, 2}}},
       "0001 (0001 0002 0002 0005) 0002 (0001 (0003 0000 0003 0004)) "
       "(0002 (0002 0001 0007 0001 0003) (0001 0001 0000 0002))"},
      // format, coverageOffset, classDefOffset, classSeqRuleSetCount,
      // classSeqRuleSetOffsets; ClassSequenceRule as SequenceRule, with
      // classes. [2] only ever begins an input: it is class 0 and left out of
      // the ClassDef; [5 6] is class 1, [7] class 2.
      {"ContextFormat2",
       writeContextFormat2(
           std::vector<ContextRule>{{{}, {{5, 6}, {7}}, {}}, {{}, {{2}, {5, 6}}, {}}, {{}, {{5, 6}}, {}}}),
       {{{1, 3}}, {}, {{0, 2}}},
       "0002 (0001 0003 0002 0005 0006) (0001 0005 0003 0001 0001 0002) 0002 (0001 (0002 0000 0001)) "
       "(0002 (0002 0001 0002 0001 0003) (0001 0001 0000 0002))"},
      // format, coverageOffset, chainedSeqRuleSetCount,
      // chainedSeqRuleSetOffsets; ChainedSequenceRule: backtrackGlyphCount,
      // backtrackSequence (nearest to the input first), inputGlyphCount,
      // inputSequence, lookaheadGlyphCount, lookaheadSequence,
      // seqLookupCount, seqLookupRecords
      {"ChainContextFormat1",
       writeChainContextFormat1(
           std::vector<ContextRule>{{{{1}, {2}}, {{4}}, {{8}, {9}}}, {{}, {{3}, {4}}, {}}, {{}, {{3}}, {{4}}}}),
       {{{0, 5}}, {}, {{0, 2}}},
       "0001 (0001 0002 0003 0004) 0002 (0002 (0000 0002 0004 0000 0000) (0000 0001 0001 0004 0001 0000 0002)) "
       "(0001 (0002 0002 0001 0001 0002 0008 0009 0001 0000 0005))"},
      // format, coverageOffset, backtrackClassDefOffset,
      // inputClassDefOffset, lookaheadClassDefOffset (NULL: no rule has a
      // lookahead), chainedClassSeqRuleSetCount, chainedClassSeqRuleSetOffsets.
      // Backtrack [1 2] is class 1, [3] class 2; input [4 5] class 0, [6]
      // class 1.
      {"ChainContextFormat2",
       writeChainContextFormat2(
           std::vector<ContextRule>{{{{1, 2}}, {{4, 5}, {6}}, {}}, {{{3}}, {{4, 5}}, {}}, {{}, {{6}}, {}}}),
       {{{1, 3}}, {}, {}},
       "0002 (0002 0001 0004 0006 0000) (0001 0001 0003 0001 0001 0002) (0001 0006 0001 0001) 0000 0002 "
       "(0002 (0001 0001 0002 0001 0000 0001 0001 0003) (0001 0002 0001 0000 0000)) (0001 (0000 0001 0000 0000))"},
  };
  for (Case &test : cases) {
    for (std::size_t i = 0; i < test.records.size(); ++i)
      writeSequenceLookupRecords(test.subtable.rules[i], test.records[i]);
    EXPECT_EQ(blockTree(*test.subtable.block), test.expected) << test.format;
  }
}

}  // namespace
