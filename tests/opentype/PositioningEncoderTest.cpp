#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "opentype/Anchor.h"
#include "opentype/ChainContext.h"
#include "opentype/Context.h"
#include "opentype/CursivePos.h"
#include "opentype/MarkBasePos.h"
#include "opentype/MarkLigPos.h"
#include "opentype/MarkMarkPos.h"
#include "opentype/PairPos.h"
#include "opentype/SinglePos.h"
#include "serializer/BlockTree.h"

namespace {

using Glyphs = std::vector<std::uint16_t>;

ValueRecord advance(std::int16_t x) { return ValueRecord{0, 0, x, 0, ValueRecord::XAdvanceBit}; }

// Each subtable as a block tree: an offset shows the table it points to in
// parentheses, so a field written out of order or a table linked from the
// wrong parent shows in the hex.
TEST(PositioningEncoders, WriteEveryFieldOfTheFormatInOrder) {
  Glyphs fiveAndNine = {5, 9};
  std::vector<ValueRecord> values = {ValueRecord{3, -1, 0, 0, 0x3}, ValueRecord{0, 2, 0, 0, 0x2}};
  std::vector<PairAdjustment> pairs = {
      {4, 7, advance(-80), ValueRecord{1, 0, 0, 0, 0x1}},
      {4, 9, advance(-60), ValueRecord{}},
      {6, 7, advance(-40), ValueRecord{2, 0, 0, 0, 0x1}},
  };
  std::vector<ValueRecord> classValues1 = {advance(0), advance(-80), advance(-60),
                                           advance(0), advance(-40), advance(0)};
  std::vector<ValueRecord> classValues2 = {ValueRecord{}, ValueRecord{1, 0, 0, 0, 0x1}, ValueRecord{},
                                           ValueRecord{}, ValueRecord{2, 0, 0, 0, 0x1}, ValueRecord{}};

  struct Case {
    const char *format;
    util::CountedPointer<TableBlock> subtable;
    const char *expected;
  } cases[] = {
      // PosFormat, Coverage, ValueFormat, Value (XPlacement, YAdvance)
      {"single, Format 1", writeSinglePosFormat1(fiveAndNine, 0x9, ValueRecord{10, 0, 0, -20, 0x9}),
       "0001 (0001 0002 0005 0009) 0009 000A FFEC"},
      // PosFormat, Coverage, ValueFormat, ValueCount, Value[ValueCount]; the
      // ValueFormat given decides the fields, the records' own formats do not.
      {"single, Format 2", writeSinglePosFormat2(fiveAndNine, 0x3, values),
       "0002 (0001 0002 0005 0009) 0003 0002 0003 FFFF 0000 0002"},
      // PosFormat, Coverage, ValueFormat1, ValueFormat2, PairSetCount,
      // PairSet[PairSetCount]; PairSet: PairValueCount, then SecondGlyph,
      // Value1, Value2 for each pair
      {"pair, Format 1", writePairPosFormat1(pairs, 0x4, 0x1),
       "0001 (0001 0002 0004 0006) 0004 0001 0002 (0002 0007 FFB0 0001 0009 FFC4 0000) (0001 0007 FFD8 0002)"},
      {"pair, Format 1 without a second value", writePairPosFormat1(std::span(pairs).first(1), 0x4, 0),
       "0001 (0001 0001 0004) 0004 0000 0001 (0001 0007 FFB0)"},
      // PosFormat, Coverage, ValueFormat1, ValueFormat2, ClassDef1,
      // ClassDef2, Class1Count, Class2Count, then for each first class a
      // Class1Record: Value1 and Value2 for each second class. Glyphs 4 and
      // 7 are first class 0, which ClassDef1 leaves out; glyph 7 is second
      // class 1, glyphs 9 and 10 second class 2.
      {"pair, Format 2",
       writePairPosFormat2(Glyphs{4, 6, 7}, Glyphs{0, 0, 0, 0, 0, 0, 1}, Glyphs{0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 2},
                           classValues1, classValues2, 0x4, 0x1),
       "0002 (0001 0003 0004 0006 0007) 0004 0001 (0001 0006 0001 0001) (0001 0007 0004 0001 0000 0002 0002) "
       "0002 0003 0000 0000 FFB0 0001 FFC4 0000 0000 0000 FFD8 0002 0000 0000"},
  };
  for (const Case &test : cases) EXPECT_EQ(blockTree(*test.subtable), test.expected) << test.format;
}

// The lookup records are written after the subtable was built, into the
// count field and at its end.
TEST(ContextEncoders, WriteEveryFieldOfTheFormatInOrderAndTheLookupRecordsLast) {
  std::vector<Glyphs> backtrack = {{1}, {2, 3}}, input = {{4}, {5, 6, 7}}, lookahead = {{8}};
  std::vector<SequenceLookupRecord> records = {{1, 3}, {0, 2}};

  // Format, GlyphCount, SubstCount, Coverage[GlyphCount],
  // SequenceLookupRecord[SubstCount] (SequenceIndex, LookupListIndex)
  ContextSubtable context = writeContextFormat3(input);
  EXPECT_EQ(blockTree(*context.block), "0003 0002 0000 (0001 0001 0004) (0002 0001 0005 0007 0000)");
  writeSequenceLookupRecords(context, records);
  EXPECT_EQ(blockTree(*context.block),
            "0003 0002 0002 (0001 0001 0004) (0002 0001 0005 0007 0000) 0001 0003 0000 0002");

  // Format, BacktrackGlyphCount, Coverage[...] nearest to the input first,
  // InputGlyphCount, Coverage[...], LookaheadGlyphCount, Coverage[...],
  // SubstCount, SequenceLookupRecord[SubstCount]
  ContextSubtable chain = writeChainContextFormat3(backtrack, input, lookahead);
  writeSequenceLookupRecords(chain, records);
  EXPECT_EQ(blockTree(*chain.block),
            "0003 0002 (0001 0002 0002 0003) (0001 0001 0001) "
            "0002 (0001 0001 0004) (0002 0001 0005 0007 0000) "
            "0001 (0001 0001 0008) "
            "0002 0001 0003 0000 0002");

  ContextSubtable withoutRecords = writeChainContextFormat3({}, input, lookahead);
  writeSequenceLookupRecords(withoutRecords, {});
  EXPECT_EQ(blockTree(*withoutRecords.block),
            "0003 0000 0002 (0001 0001 0004) (0002 0001 0005 0007 0000) 0001 (0001 0001 0008) 0000");
}

// AnchorFormat, XCoordinate, YCoordinate, and for format 2 AnchorPoint,
// which is filled in later through the writer left at it.
TEST(AnchorEncoders, WriteTheCoordinatesAndLeaveTheContourPointToFill) {
  EXPECT_EQ(blockTree(*writeAnchorFormat1(-20, 700)), "0001 FFEC 02BC");
  OffsetWriter pointField;
  auto anchor = writeAnchorFormat2(300, -5, pointField);
  EXPECT_EQ(blockTree(*anchor), "0002 012C FFFB 0000");
  pointField.writeUInt16(21);
  EXPECT_EQ(blockTree(*anchor), "0002 012C FFFB 0015");
}

// PosFormat, the mark Coverage, the base (ligature, Mark2) Coverage,
// ClassCount, MarkArray (MarkCount, then MarkClass and MarkAnchor for each
// mark), then BaseArray and Mark2Array (BaseCount, a BaseAnchor per class for
// each base) or LigatureArray (LigatureCount, LigatureAttach for each
// ligature: ComponentCount, a LigatureAnchor per class for each component).
TEST(MarkAttachmentEncoders, WriteEveryFieldOfTheFormatInOrder) {
  auto anchor = [](std::int16_t x) { return writeAnchorFormat1(x, 0); };
  std::vector<MarkAttachment> marks = {{10, 0, anchor(1)}, {11, 1, anchor(2)}};
  std::vector<BaseAttachment> bases = {{3, {anchor(3), anchor(4)}}, {7, {anchor(5), anchor(6)}}};
  std::vector<LigatureAttachment> ligatures = {{20, {{anchor(7), anchor(8)}, {anchor(9), anchor(10)}}}};
  const char *markArray = "(0002 0000 (0001 0001 0000) 0001 (0001 0002 0000))";
  EXPECT_EQ(blockTree(*writeMarkBasePos(marks, bases, 2)),
            std::string("0001 (0001 0002 000A 000B) (0001 0002 0003 0007) 0002 ") + markArray +
                " (0002 (0001 0003 0000) (0001 0004 0000) (0001 0005 0000) (0001 0006 0000))");
  EXPECT_EQ(blockTree(*writeMarkMarkPos(marks, bases, 2)),
            std::string("0001 (0001 0002 000A 000B) (0001 0002 0003 0007) 0002 ") + markArray +
                " (0002 (0001 0003 0000) (0001 0004 0000) (0001 0005 0000) (0001 0006 0000))");
  EXPECT_EQ(blockTree(*writeMarkLigPos(marks, ligatures, 2)),
            std::string("0001 (0001 0002 000A 000B) (0001 0001 0014) 0002 ") + markArray +
                " (0001 (0002 (0001 0007 0000) (0001 0008 0000) (0001 0009 0000) (0001 000A 0000)))");
}

// PosFormat, Coverage, EntryExitCount, then an EntryExitRecord for each
// glyph: EntryAnchor and ExitAnchor, NULL where the glyph has no anchor.
TEST(CursiveEncoder, WritesAnEntryExitRecordPerGlyphWithNullForNoAnchor) {
  std::vector<CursiveAttachment> glyphs = {
      {4, writeAnchorFormat1(0, 0), writeAnchorFormat1(600, 150)},
      {7, {}, writeAnchorFormat1(500, -20)},
      {9, writeAnchorFormat1(10, 20), {}},
  };
  EXPECT_EQ(blockTree(*writeCursivePos(glyphs)),
            "0001 (0001 0003 0004 0007 0009) 0003 (0001 0000 0000) (0001 0258 0096) 0000 (0001 01F4 FFEC) "
            "(0001 000A 0014) 0000");
}

}  // namespace
