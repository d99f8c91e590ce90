// The readers of the structures of GSUB and GPOS lookups: what the encoders
// write reads back as it was given, the formats without an encoder read
// from their fields, and broken structures fail with a message naming where.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "opentype/ChainContext.h"
#include "opentype/Decoding.h"
#include "opentype/DecodingFixture.h"
#include "opentype/MarkBasePos.h"
#include "opentype/MarkMarkPos.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

using fixture::structure;
using fixture::text;
using fixture::to;
using Glyphs = std::vector<std::uint16_t>;

namespace {

// A reader at the start of a table of the given bytes.
OpenType::BlockReader reader(const std::string &hexDigits) {
  return OpenType::BlockReader(fixture::block(fixture::bytes(hexDigits)));
}

// Sorted glyphs without duplicates, mostly in runs (which Coverage Format 2
// takes) with gaps between, up to count of them.
Glyphs randomGlyphs(std::mt19937 &random, std::size_t count) {
  Glyphs glyphs;
  std::uint32_t glyph = random() % 300;
  for (std::size_t i = 0; i < count && glyph <= 0xFFFF; ++i) {
    glyphs.push_back(std::uint16_t(glyph));
    glyph += random() % 3 == 0 ? 2 + random() % 40 : 1;
  }
  return glyphs;
}

std::int16_t randomValue(std::mt19937 &random) { return std::int16_t(int(random() % 2001) - 1000); }

ValueRecord randomValueRecord(std::mt19937 &random) {
  return ValueRecord{randomValue(random), randomValue(random), randomValue(random), randomValue(random), 0};
}

// The record as read with the format: the fields it holds, the others 0.
ValueRecord asRead(const ValueRecord &value, std::uint16_t valueFormat) {
  ValueRecord read;
  if (valueFormat & ValueRecord::XPlacementBit) read.XPlacement = value.XPlacement;
  if (valueFormat & ValueRecord::YPlacementBit) read.YPlacement = value.YPlacement;
  if (valueFormat & ValueRecord::XAdvanceBit) read.XAdvance = value.XAdvance;
  if (valueFormat & ValueRecord::YAdvanceBit) read.YAdvance = value.YAdvance;
  read.format = valueFormat;
  return read;
}

}  // namespace

TEST(CoverageReader, ListsTheGlyphsOfBothFormatsInCoverageIndexOrder) {
  struct Case {
    const char *table;
    const char *expected;
  } cases[] = {
      // CoverageFormat, glyphCount, glyphArray: as stored, sorted or not
      {"0001 0003 0009 0002 0005", "9 2 5"},
      {"0001 0000", ""},
      // CoverageFormat, rangeCount, then startGlyphID, endGlyphID and
      // startCoverageIndex for each range
      {"0002 0002 0005 0007 0000 0009 0009 0003", "5 6 7 9"},
      {"0002 0002 0010 0011 0000 0003 0003 0002", "16 17 3"},
      {"0002 0000", ""},
  };
  for (const Case &test : cases) EXPECT_EQ(text(readCoverage(reader(test.table))), test.expected) << test.table;
  // One range of every glyph id, as many as there are Coverage Indices.
  EXPECT_EQ(readCoverage(reader("0002 0001 0000 FFFF 0000")).size(), 65536u);
}

TEST(CoverageReader, ReadsWhatTheEncoderWritesInEitherFormat) {
  std::mt19937 random(1);
  bool formats[3] = {};
  for (int round = 0; round < 200; ++round) {
    Glyphs glyphs = randomGlyphs(random, random() % 60);
    auto coverage = writeCoverage(glyphs);
    formats[coverage->bytes()[1]] = true;
    EXPECT_EQ(readCoverage(fixture::readerAt(coverage)), glyphs) << text(glyphs);
  }
  EXPECT_TRUE(formats[1] && formats[2]);
}

TEST(ClassDefReader, GivesEachClassedGlyphOnceInGlyphOrder) {
  struct Case {
    const char *table;
    const char *expected;
  } cases[] = {
      // ClassFormat 1: StartGlyphID, glyphCount, ClassValueArray; class 0 is
      // no class
      {"0001 0004 0003 0001 0000 0002", "4=1 6=2"},
      {"0001 FFFE 0002 0001 0003", "65534=1 65535=3"},
      // ClassFormat 2: ClassRangeCount, then StartGlyphID, EndGlyphID and
      // Class for each range
      {"0002 0002 0003 0004 0001 0008 0008 0002", "3=1 4=1 8=2"},
      {"0002 0002 0008 0008 0002 0003 0004 0001", "3=1 4=1 8=2"},
      // Overlapping ranges: the first that names a glyph gives its class,
      // class 0 too.
      {"0002 0003 0005 0006 0000 0003 0008 0001 0007 0009 0002", "3=1 4=1 7=1 8=1 9=2"},
      {"0002 0000", ""},
  };
  for (const Case &test : cases) EXPECT_EQ(text(readClassDef(reader(test.table))), test.expected) << test.table;
}

TEST(ClassDefReader, ReadsWhatTheEncoderWritesInEitherFormat) {
  std::mt19937 random(2);
  for (int round = 0; round < 200; ++round) {
    // Runs of one class, many of class 0.
    std::vector<std::uint16_t> classes(random() % 400);
    for (std::size_t glyph = 0; glyph < classes.size();) {
      std::size_t run = 1 + random() % (round % 2 ? 3 : 30);
      auto value = std::uint16_t(random() % 2 ? 0 : 1 + random() % 5);
      for (std::size_t end = std::min(classes.size(), glyph + run); glyph < end; ++glyph) classes[glyph] = value;
    }
    std::vector<ClassedGlyph> expected;
    for (std::size_t glyph = 0; glyph < classes.size(); ++glyph)
      if (classes[glyph] != 0) expected.push_back({std::uint16_t(glyph), classes[glyph]});
    EXPECT_EQ(text(readClassDef(fixture::readerAt(writeClassDef(classes)))), text(expected));
  }
}

// Each range visits the glyphs no range before it named, so ranges that
// all span every glyph take as long as one.
TEST(ClassDefReader, ManyRangesOverTheSameGlyphsTakeNoLongerThanOne) {
  fixture::ByteWriter table;
  table.u16(2).u16(20000);  // ClassFormat, ClassRangeCount
  for (std::uint16_t i = 0; i < 20000; ++i) table.u16(0).u16(0xFFFF).u16(std::uint16_t(i + 1));
  std::vector<ClassedGlyph> classes = readClassDef(OpenType::BlockReader(fixture::block(table.bytes())));
  ASSERT_EQ(classes.size(), 65536u);
  auto firstClass = [](const ClassedGlyph &entry) { return entry.glyphClass == 1; };
  EXPECT_TRUE(std::all_of(classes.begin(), classes.end(), firstClass));
  EXPECT_EQ(classes.back().glyph, 0xFFFF);
}

// The fields of the ValueFormat in order: XPlacement, YPlacement, XAdvance,
// YAdvance, then the offsets of XPlaDevice, YPlaDevice, XAdvDevice and
// YAdvDevice, which are not followed.
TEST(ValueRecordReader, ReadsTheFieldsOfTheFormatAndNamesTheDeviceTablesThatAreThere) {
  struct Case {
    std::uint16_t valueFormat;
    const char *record;
    const char *expected;
  } cases[] = {
      {0x0000, "", "<0,0,0,0/0000>"},
      {0x0005, "0005 FFFB", "<5,0,-5,0/0005>"},
      {0x000F, "0001 0002 0003 0004", "<1,2,3,4/000F>"},
      {0x00F4, "FFFB 0012 0000 0000 0020", "<0,0,-5,0/0094>"},
      {0x0030, "0000 0000", "<0,0,0,0/0000>"},
      {0x00FF, "0001 0002 0003 0004 0000 0040 0000 0000", "<1,2,3,4/002F>"},
  };
  for (const Case &test : cases) {
    // A field after the record shows where the reader stops.
    OpenType::BlockReader at = reader(std::string(test.record) + " 7777");
    EXPECT_EQ(text(readValueRecord(at, test.valueFormat)), test.expected) << test.record;
    EXPECT_EQ(at.readUInt16(), 0x7777) << test.record;
  }
}

TEST(AnchorReader, ReadsEachFormat) {
  EXPECT_EQ(text(readAnchor(fixture::readerAt(writeAnchorFormat1(-20, 700)))), "(-20,700)");
  OffsetWriter pointField;
  auto anchor = writeAnchorFormat2(300, -5, pointField);
  pointField.writeUInt16(21);
  EXPECT_EQ(text(readAnchor(fixture::readerAt(anchor))), "(300,-5:21)");
  // AnchorFormat, XCoordinate, YCoordinate, XDeviceTableOffset,
  // YDeviceTableOffset: a device table when either is not NULL
  EXPECT_EQ(text(readAnchor(reader("0003 000A 0014 0000 0000"))), "(10,20 format3)");
  EXPECT_EQ(text(readAnchor(reader("0003 000A 0014 0000 0006"))), "(10,20 device)");
  EXPECT_EQ(text(readAnchor(reader("0003 000A 0014 0008 0000"))), "(10,20 device)");
}

TEST(SubstitutionReaders, ReadWhatTheEncodersWrite) {
  std::mt19937 random(3);
  for (int round = 0; round < 50; ++round) {
    Glyphs glyphs = randomGlyphs(random, 1 + random() % 30);
    // Format 1 adds a delta modulo 65536.
    auto delta = std::int16_t(random() % 2 ? randomValue(random) : -32768);
    std::vector<GlyphSubstitute> byDelta, byGlyph;
    for (std::uint16_t glyph : glyphs) {
      byDelta.push_back({glyph, std::uint16_t(glyph + delta)});
      byGlyph.push_back({glyph, std::uint16_t(random())});
    }
    EXPECT_EQ(text(readSingleSubst(fixture::readerAt(writeSingleSubstFormat1(glyphs, delta)))), text(byDelta));
    EXPECT_EQ(text(readSingleSubst(fixture::readerAt(writeSingleSubstFormat2(byGlyph)))), text(byGlyph));

    std::vector<Glyphs> outputs;
    for (std::size_t i = 0; i < glyphs.size(); ++i) outputs.push_back(randomGlyphs(random, random() % 5));
    std::vector<GlyphSequence> sequences;
    std::vector<GlyphAlternates> alternates;
    std::vector<DecodedSequence> expectedSequences;
    std::vector<DecodedAlternateSet> expectedAlternates;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      sequences.push_back({glyphs[i], outputs[i]});
      alternates.push_back({glyphs[i], outputs[i]});
      expectedSequences.push_back({glyphs[i], outputs[i]});
      expectedAlternates.push_back({glyphs[i], outputs[i]});
    }
    EXPECT_EQ(text(readMultipleSubst(fixture::readerAt(writeMultipleSubst(sequences)))), text(expectedSequences));
    EXPECT_EQ(text(readAlternateSubst(fixture::readerAt(writeAlternateSubst(alternates)))),
              text(expectedAlternates));

    // Ligatures by first glyph, a few for each, with their components.
    std::vector<Ligature> ligatures;
    std::vector<DecodedLigature> expectedLigatures;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      for (std::size_t k = 0, count = 1 + random() % 3; k < count; ++k) {
        auto ligatureGlyph = std::uint16_t(random());
        ligatures.push_back({glyphs[i], outputs[(i + k) % outputs.size()], ligatureGlyph});
        Glyphs components = {glyphs[i]};
        components.insert(components.end(), ligatures.back().remainingComponents.begin(),
                          ligatures.back().remainingComponents.end());
        expectedLigatures.push_back({components, ligatureGlyph});
      }
    EXPECT_EQ(text(readLigatureSubst(fixture::readerAt(writeLigatureSubst(ligatures)))), text(expectedLigatures));
  }
}

TEST(PositioningReaders, ReadWhatTheEncodersWrite) {
  std::mt19937 random(4);
  const std::uint16_t valueFormats[] = {0x0000, 0x0004, 0x0005, 0x000A, 0x000F};
  for (int round = 0; round < 50; ++round) {
    Glyphs glyphs = randomGlyphs(random, 1 + random() % 30);
    std::uint16_t format1 = valueFormats[random() % 5], format2 = valueFormats[random() % 5];

    ValueRecord shared = randomValueRecord(random);
    DecodedSinglePos expectedShared{format1, {}};
    for (std::uint16_t glyph : glyphs) expectedShared.values.push_back({glyph, asRead(shared, format1)});
    EXPECT_EQ(text(readSinglePos(fixture::readerAt(writeSinglePosFormat1(glyphs, format1, shared)))),
              text(expectedShared));

    std::vector<ValueRecord> values;
    DecodedSinglePos expectedValues{format1, {}};
    for (std::uint16_t glyph : glyphs) {
      values.push_back(randomValueRecord(random));
      expectedValues.values.push_back({glyph, asRead(values.back(), format1)});
    }
    EXPECT_EQ(text(readSinglePos(fixture::readerAt(writeSinglePosFormat2(glyphs, format1, values)))),
              text(expectedValues));

    std::vector<PairAdjustment> pairs;
    DecodedPairPosFormat1 expectedPairs{format1, format2, {}};
    for (std::uint16_t first : glyphs)
      for (std::uint16_t second : randomGlyphs(random, 1 + random() % 4)) {
        pairs.push_back({first, second, randomValueRecord(random), randomValueRecord(random)});
        expectedPairs.pairs.push_back(
            {first, second, asRead(pairs.back().value1, format1), asRead(pairs.back().value2, format2)});
      }
    auto decoded = readPairPos(fixture::readerAt(writePairPosFormat1(pairs, format1, format2)));
    ASSERT_EQ(decoded.index(), 0u);
    EXPECT_EQ(text(std::get<DecodedPairPosFormat1>(decoded)), text(expectedPairs));
  }
}

TEST(MarkAttachmentReaders, ReadWhatTheEncodersWrite) {
  std::mt19937 random(5);
  for (int round = 0; round < 30; ++round) {
    auto classCount = std::uint16_t(1 + random() % 4);
    auto anchor = [&](std::optional<DecodedAnchor> &read) {
      std::int16_t x = randomValue(random), y = randomValue(random);
      read = DecodedAnchor{x, y};
      return writeAnchorFormat1(x, y);
    };
    std::vector<MarkAttachment> marks;
    DecodedMarkAttachment expected{classCount, {}, {}};
    for (std::uint16_t glyph : randomGlyphs(random, 1 + random() % 10)) {
      DecodedMark &mark = expected.marks.emplace_back(DecodedMark{glyph, std::uint16_t(random() % classCount), {}});
      marks.push_back({glyph, mark.markClass, anchor(mark.anchor)});
    }
    std::vector<BaseAttachment> bases;
    for (std::uint16_t glyph : randomGlyphs(random, 1 + random() % 10)) {
      DecodedBase &base = expected.bases.emplace_back(DecodedBase{glyph, {}});
      bases.push_back({glyph, {}});
      for (std::uint16_t markClass = 0; markClass < classCount; ++markClass)
        bases.back().anchors.push_back(anchor(base.anchors.emplace_back()));
    }
    EXPECT_EQ(text(readMarkBasePos(fixture::readerAt(writeMarkBasePos(marks, bases, classCount)))), text(expected));
    EXPECT_EQ(text(readMarkMarkPos(fixture::readerAt(writeMarkMarkPos(marks, bases, classCount)))), text(expected));

    std::vector<LigatureAttachment> ligatures;
    DecodedMarkLigPos expectedLigatures{classCount, expected.marks, {}};
    for (std::uint16_t glyph : randomGlyphs(random, 1 + random() % 6)) {
      DecodedLigatureAnchors &ligature = expectedLigatures.ligatures.emplace_back(DecodedLigatureAnchors{glyph, {}});
      ligatures.push_back({glyph, {}});
      for (std::size_t component = 0, count = 1 + random() % 3; component < count; ++component) {
        ligature.components.emplace_back();
        ligatures.back().components.emplace_back();
        for (std::uint16_t markClass = 0; markClass < classCount; ++markClass)
          ligatures.back().components.back().push_back(anchor(ligature.components.back().emplace_back()));
      }
    }
    EXPECT_EQ(text(readMarkLigPos(fixture::readerAt(writeMarkLigPos(marks, ligatures, classCount)))),
              text(expectedLigatures));
  }
}

// The encoders take the backtrack in text order and store it nearest glyph
// first, as the reader keeps it.
TEST(ContextReaders, ReadWhatTheFormat3EncodersWrite) {
  std::vector<Glyphs> backtrack = {{1}, {2, 3}}, input = {{4}, {5, 6, 7}}, lookahead = {{8}, {9, 10}};
  std::vector<SequenceLookupRecord> records = {{1, 3}, {0, 2}};

  ContextSubtable context = writeContextFormat3(input);
  writeSequenceLookupRecords(context, records);
  EXPECT_EQ(text(readContext(fixture::readerAt(context.block))), "format 3 b i[4][5 6 7] l records 1:3 0:2");

  ContextSubtable chain = writeChainContextFormat3(backtrack, input, lookahead);
  writeSequenceLookupRecords(chain, records);
  EXPECT_EQ(text(readChainContext(fixture::readerAt(chain.block))),
            "format 3 b[2 3][1] i[4][5 6 7] l[8][9 10] records 1:3 0:2");

  ContextSubtable bare = writeChainContextFormat3({}, input, {});
  writeSequenceLookupRecords(bare, {});
  EXPECT_EQ(text(readChainContext(fixture::readerAt(bare.block))), "format 3 b i[4][5 6 7] l records ");
}

// Formats 1 and 2 have no encoder. Each rule's input begins with the glyph
// (Format 1) or class (Format 2) of its rule set; a NULL rule set has no
// rules.
TEST(ContextReaders, ReadTheRulesOfFormats1And2BySet) {
  // SequenceRule and ClassSequenceRule: glyphCount, seqLookupCount,
  // inputSequence[glyphCount - 1], seqLookupRecords (sequenceIndex,
  // lookupListIndex)
  auto context1 = structure({"0001", to(structure({"0001 0002 0005 0009"})),  // format, coverage
                             "0002",                                         // seqRuleSetCount
                             to(structure({"0002", to(structure({"0002 0001 0006 0000 0003"})),
                                           to(structure({"0003 0000 0007 0008"}))})),
                             "0000"});
  EXPECT_EQ(text(readContext(fixture::readerAt(context1))), "format 1 coverage [5 9] rules {|5,6||0:3} {|5,7,8||}");

  // format, coverage, classDef, classSeqRuleSetCount, classSeqRuleSetOffsets
  auto context2 = structure({"0002", to(structure({"0001 0003 0005 0006 0007"})),
                             to(structure({"0002 0002 0005 0006 0001 0007 0007 0002"})), "0003", "0000",
                             to(structure({"0001", to(structure({"0002 0001 0002 0001 0004"}))})),
                             to(structure({"0002", to(structure({"0001 0000"})), to(structure({"0001 0000"}))}))});
  EXPECT_EQ(text(readContext(fixture::readerAt(context2))),
            "format 2 coverage [5 6 7] classes b[] i[5=1 6=1 7=2] l[] rules {|1,2||1:4} {|2||} {|2||}");

  // ChainedSequenceRule: backtrackGlyphCount, backtrackSequence,
  // inputGlyphCount, inputSequence (after the first), lookaheadGlyphCount,
  // lookaheadSequence, seqLookupCount, seqLookupRecords
  auto chain1 = structure({"0001", to(structure({"0001 0002 0005 0008"})), "0002",
                           to(structure({"0001", to(structure({"0002 0003 0002  0002 0006  0001 0008  0001 0001 "
                                                                 "0002"}))})),
                           to(structure({"0001", to(structure({"0000  0001  0000  0000"}))}))});
  EXPECT_EQ(text(readChainContext(fixture::readerAt(chain1))),
            "format 1 coverage [5 8] rules {3,2|5,6|8|1:2} {|8||}");

  // format, coverage, backtrackClassDef, inputClassDef, lookaheadClassDef
  // (NULL: every glyph of class 0), chainedClassSeqRuleSetCount, offsets
  auto chain2 = structure({"0002", to(structure({"0001 0002 0005 0006"})), to(structure({"0001 0003 0001 0002"})),
                           to(structure({"0001 0005 0002 0001 0001"})), "0000", "0002", "0000",
                           to(structure({"0001", to(structure({"0001 0002  0002 0001  0001 0000  0000"}))}))});
  EXPECT_EQ(text(readChainContext(fixture::readerAt(chain2))),
            "format 2 coverage [5 6] classes b[3=2] i[5=1 6=1] l[] rules {2|1,1|0|}");
}

// PosFormat, Coverage, ValueFormat1, ValueFormat2, ClassDef1, ClassDef2,
// Class1Count, Class2Count, then for each first class a Class2Record of
// Value1 and Value2 for each second class.
TEST(PairPosReader, ReadsTheValuesOfFormat2ByClassPair) {
  auto coverage = structure({"0001 0002 0004 0006"});
  auto classDef1 = structure({"0001 0004 0003 0001 0000 0002"});
  auto classDef2 = structure({"0002 0001 0007 0009 0001"});
  auto pairs = structure({"0002", to(coverage), "0004 0001", to(classDef1), to(classDef2), "0003 0002",
                          "0000 0000  0000 0000", "FFF6 0000  FFEC 0005", "0000 0000  FFE2 0000"});
  auto decoded = readPairPos(fixture::readerAt(pairs));
  ASSERT_EQ(decoded.index(), 1u);
  const auto &classes = std::get<DecodedPairPosFormat2>(decoded);
  EXPECT_EQ(classes.valueFormat1, 4);
  EXPECT_EQ(classes.valueFormat2, 1);
  EXPECT_EQ(text(classes.coverage), "4 6");
  EXPECT_EQ(text(classes.classDef1), "4=1 6=2");
  EXPECT_EQ(text(classes.classDef2), "7=1 8=1 9=1");
  EXPECT_EQ(classes.class1Count, 3);
  EXPECT_EQ(classes.class2Count, 2);
  std::string values1, values2;
  for (const ValueRecord &value : classes.values1) values1 += text(value);
  for (const ValueRecord &value : classes.values2) values2 += text(value);
  EXPECT_EQ(values1, "<0,0,0,0/0004><0,0,0,0/0004><0,0,-10,0/0004><0,0,-20,0/0004><0,0,0,0/0004><0,0,-30,0/0004>");
  EXPECT_EQ(values2, "<0,0,0,0/0001><0,0,0,0/0001><0,0,0,0/0001><5,0,0,0/0001><0,0,0,0/0001><0,0,0,0/0001>");

  // Without values the records take no bytes, however many classes.
  auto empty = structure({"0002", to(coverage), "0000 0000", to(classDef1), to(classDef2), "FFFF FFFF"});
  decoded = readPairPos(fixture::readerAt(empty));
  ASSERT_EQ(decoded.index(), 1u);
  EXPECT_EQ(std::get<DecodedPairPosFormat2>(decoded).class1Count, 0xFFFF);
  EXPECT_TRUE(std::get<DecodedPairPosFormat2>(decoded).values1.empty());
  EXPECT_TRUE(std::get<DecodedPairPosFormat2>(decoded).values2.empty());
}

// PosFormat, Coverage, EntryExitCount, then EntryAnchor and ExitAnchor for
// each glyph; NULL is no anchor.
TEST(CursivePosReader, ReadsTheEntryAndExitOfEachGlyph) {
  auto cursive = structure({"0001", to(structure({"0001 0003 0005 0006 0007"})), "0003",
                            to(structure({"0001 0001 0002"})), "0000",  // glyph 5
                            "0000", to(structure({"0002 0003 0004 0009"})),  // glyph 6
                            to(structure({"0003 0005 0006 0000 0000"})), to(structure({"0001 0007 0008"}))});
  EXPECT_EQ(text(readCursivePos(fixture::readerAt(cursive))), "5(1,2)- 6-(3,4:9) 7(5,6 format3)(7,8)");
}

// substFormat, coverage, backtrackGlyphCount, backtrackCoverageOffsets
// (nearest glyph first), lookaheadGlyphCount, lookaheadCoverageOffsets,
// glyphCount, substituteGlyphIDs.
TEST(ReverseChainReader, ReadsTheContextAndTheSubstitutes) {
  auto reverse = structure({"0001", to(structure({"0001 0002 0005 0006"})), "0002",
                            to(structure({"0001 0001 0003"})), to(structure({"0001 0002 0001 0002"})), "0001",
                            to(structure({"0001 0001 0009"})), "0002 0015 0016"});
  EXPECT_EQ(text(readReverseChainSingleSubst(fixture::readerAt(reverse))), "b[3][1 2] l[9] 5>21 6>22");
}

TEST(StructureReaders, BrokenStructuresFailNamingWhereAndWhat) {
  using Read = void (*)(OpenType::BlockReader);
  Read coverage = [](OpenType::BlockReader at) { readCoverage(at); };
  Read classDef = [](OpenType::BlockReader at) { readClassDef(at); };
  Read anchor = [](OpenType::BlockReader at) { readAnchor(at); };
  Read single = [](OpenType::BlockReader at) { readSingleSubst(at); };
  Read multiple = [](OpenType::BlockReader at) { readMultipleSubst(at); };
  Read ligature = [](OpenType::BlockReader at) { readLigatureSubst(at); };
  Read context = [](OpenType::BlockReader at) { readContext(at); };
  Read chain = [](OpenType::BlockReader at) { readChainContext(at); };
  Read pair = [](OpenType::BlockReader at) { readPairPos(at); };
  Read markBase = [](OpenType::BlockReader at) { readMarkBasePos(at); };
  struct Case {
    const char *broken;
    Read read;
    const char *table;
    const char *expected;
  } cases[] = {
      {"truncated glyphArray", coverage, "0001 0003 0005",
       "Bounds checking error while reading 6 bytes from position 4."},
      {"unknown Coverage format", coverage, "0003 0000", "Coverage table at offset 0: unknown format 3."},
      {"reversed Coverage range", coverage, "0002 0001 0009 0005 0000",
       "Coverage table at offset 0: range 0 runs backwards, from glyph 9 to glyph 5."},
      {"Coverage Index out of step", coverage, "0002 0002 0001 0002 0000 0005 0005 0003",
       "Coverage table at offset 0: range 1 starts at Coverage Index 3 instead of 2."},
      {"more glyphs than Coverage Indices", coverage, "0002 0002 0000 FFFE 0000 0000 0001 FFFF",
       "Coverage table at offset 0: range 1 goes past the last Coverage Index, 65535."},
      {"reversed ClassDef range", classDef, "0002 0001 0009 0005 0001",
       "ClassDef table at offset 0: range 0 runs backwards, from glyph 9 to glyph 5."},
      {"ClassValueArray past glyph 65535", classDef, "0001 FFFF 0002 0001 0001",
       "ClassDef table at offset 0: 2 classes from glyph 65535 go past glyph 65535."},
      {"unknown ClassDef format", classDef, "0000", "ClassDef table at offset 0: unknown format 0."},
      {"unknown Anchor format", anchor, "0004 0000 0000", "Anchor table at offset 0: unknown format 4."},
      {"unknown SingleSubst format", single, "0003 0000", "SingleSubst subtable at offset 0: unknown format 3."},
      {"NULL Coverage", single, "0001 0000 0001", "NULL offset to the Coverage table from the structure at offset 0."},
      {"Coverage past the end", single, "0001 0100 0001",
       "Offset 256 to the Coverage table from the structure at offset 0 leads past the end of the table."},
      // SubstFormat, Coverage, GlyphCount, Substitute; Coverage at 8
      {"fewer substitutes than glyphs", single, "0002 0008 0001 0009 0001 0002 0005 0006",
       "SingleSubst subtable at offset 0: 1 substitutes for 2 glyphs of its Coverage."},
      // SubstFormat, Coverage, SequenceCount, Sequence; Coverage at 8
      {"NULL Sequence", multiple, "0001 0008 0001 0000 0001 0001 0005",
       "NULL offset to the Sequence table from the structure at offset 0."},
      // SubstFormat, Coverage, LigatureSetCount, LigatureSet; Coverage at 8,
      // LigatureSet at 14 (LigatureCount, Ligature), Ligature at 18
      // (LigatureGlyph, ComponentCount)
      {"ligature of no components", ligature, "0001 0008 0001 000E 0001 0001 0005 0001 0004 0009 0000",
       "Ligature table at offset 18: ComponentCount 0, without even the first glyph."},
      // format, coverage, seqRuleSetCount, seqRuleSetOffsets, then the
      // Coverage at 8, the SequenceRuleSet at 14 and its rule at 18
      // (glyphCount, seqLookupCount)
      {"rule of no input", context, "0001 0008 0001 000E 0001 0001 0005 0001 0004 0000 0000",
       "SequenceRule table at offset 18: an input of no glyphs."},
      {"fewer rule sets than glyphs", context, "0001 0006 0000 0001 0001 0005",
       "Context subtable at offset 0: 0 rule sets for 1 glyphs of its Coverage."},
      {"unknown ChainContext format", chain, "0004", "ChainContext subtable at offset 0: unknown format 4."},
      // PosFormat, Coverage, ValueFormat1, ValueFormat2, PairSetCount, then
      // the Coverage at 10
      {"reserved ValueFormat bits", pair, "0001 000A 0100 0000 0000 0001 0000",
       "PairPos subtable at offset 0: ValueFormat 0x0100 sets reserved bits."},
      // PosFormat, Coverage, ValueFormat1, ValueFormat2, ClassDef1,
      // ClassDef2, Class1Count, Class2Count; Coverage at 16, both ClassDefs
      // at 20; 256 records of one value, 512 bytes, from position 16
      {"truncated Class1Records", pair, "0002 0010 0004 0000 0014 0014 0010 0010 0001 0000 0001 0000 0000",
       "Bounds checking error while reading 512 bytes from position 16."},
      // PosFormat, MarkCoverage, BaseCoverage (one Coverage at 12),
      // ClassCount, MarkArray at 18 (MarkCount, MarkClass, MarkAnchor),
      // BaseArray at 24 (BaseCount)
      {"fewer base records than bases", markBase, "0001 000C 000C 0000 0012 0018 0001 0001 0005 0001 0000 0000 0000",
       "BaseArray table at offset 24: 0 records for 1 glyphs of its Coverage."},
  };
  for (const Case &test : cases)
    EXPECT_EQ(fixture::errorText([&] { test.read(reader(test.table)); }), test.expected) << test.broken;
}

// Offsets let one structure be read again and again: here a ChainContext
// Format 3 of 30000 backtrack offsets to one Coverage of every glyph, 4
// GiB as vectors. The budget of its table stops it early.
TEST(DecodingBudget, StopsStructuresReadOverAndOverThroughOffsets) {
  fixture::ByteWriter table;
  const std::uint16_t count = 30000;
  auto coverageOffset = std::uint16_t(2 + 2 + 2 * count + 6);
  table.u16(3).u16(count);  // format, backtrackGlyphCount
  for (std::uint16_t i = 0; i < count; ++i) table.u16(coverageOffset);
  table.u16(0).u16(0).u16(0);  // inputGlyphCount, lookaheadGlyphCount, seqLookupCount
  table.u16(2).u16(1).u16(0).u16(0xFFFF).u16(0);  // the Coverage: one range of every glyph
  auto block = fixture::block(table.bytes());
  {
    DecodingBudget budget(block->size());
    // 64 MiB and 256 bytes for each of the table's.
    std::string limit = std::to_string((64u << 20) + 256 * block->size());
    EXPECT_EQ(fixture::errorText([&] { readChainContext(OpenType::BlockReader(block)); }),
              "Decoding takes more than " + limit + " bytes: offsets lead to the same structures too often.");
  }
  // Budgets end with their scope; a small share of the offsets reads.
  table = fixture::ByteWriter();
  table.u16(3).u16(100);
  for (std::uint16_t i = 0; i < 100; ++i) table.u16(std::uint16_t(2 + 2 + 200 + 6));
  table.u16(0).u16(0).u16(0).u16(2).u16(1).u16(0).u16(0xFFFF).u16(0);
  EXPECT_EQ(readChainContext(OpenType::BlockReader(fixture::block(table.bytes()))).backtrackCoverages.size(), 100u);
}
