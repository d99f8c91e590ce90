// GSUB, GPOS and GDEF as read: their lists and lookups, Extension lookups
// unwrapped, the messages of broken tables, and DejaVu's tables as fontTools
// reads them.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "assembly/GdefTable.h"
#include "assembly/LayoutTable.h"
#include "opentype/DecodingFixture.h"
#include "opentype/MarkMarkPos.h"
#include "sfnt/Exception.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::structure;
using fixture::text;
using fixture::to;
using fixture::to32;
using OpenType::Tag;

namespace {

// "required 1 features 0 2"; "-" for a required feature of 0xFFFF.
std::string text(const DecodedLanguageSystem &system) {
  // An OpenType RequiredFeatureIndex of 0xFFFF means the language system has no required feature,
  // so it prints as "-". The TRK record "0000 FFFF 0001 0001" below therefore reads as "required -
  // features 1".
  std::string required = system.requiredFeature == 0xFFFF ? "-" : std::to_string(system.requiredFeature);
  return "required " + required + " features " + fixture::text(system.features);
}

// Wraps the bytes spelled by the hex digits as one block, so every offset in the digits counts
// from the string's first byte. The broken-table cases depend on this, because their messages name
// exact byte positions.
util::CountedPointer<OpenType::Block> tableOf(const std::string &hexDigits) {
  return fixture::block(fixture::bytes(hexDigits));
}

// The header of a version 1.0 table with an empty ScriptList and
// FeatureList and a LookupList of one lookup, which starts at offset 18.
const char *const oneLookup = "0001 0000 000A 000C 000E  0000  0000  0001 0004 ";

}  // namespace

// GSUB 1.1: DFLT with a default language system that has a required
// feature, latn without one but with two languages; a feature with
// FeatureParams; a lookup with a mark filtering set, an Extension lookup of
// two ligature subtables, a chaining context and a lookup without
// subtables.
TEST(LayoutTableReader, ReadsScriptsFeaturesAndLookupsInTheirOrders) {
  // LangSys: LookupOrderOffset, RequiredFeatureIndex, FeatureIndexCount,
  // FeatureIndices. Script: DefaultLangSys, LangSysCount, LangSysRecords.
  auto dflt = structure({to(structure({"0000 0001 0002 0000 0002"})), "0000"});
  // latn has a NULL DefaultLangSys and two LangSysRecords. TRK has no required feature and lists
  // feature 1. DEU has no required feature and no features.
  auto latn = structure({"0000 0002", "5452 4B20", to(structure({"0000 FFFF 0001 0001"})), "4445 5520",
                         to(structure({"0000 FFFF 0000"}))});
  // DFLT comes before latn here, and the asserts below expect the scripts in that same order, so
  // the reader keeps record order.
  auto scriptList = structure({"0002", "4446 4C54", to(dflt), "6C61 746E", to(latn)});
  // Feature: FeatureParams, LookupIndexCount, LookupListIndices.
  auto featureList = structure({"0003", "6C69 6761", to(structure({"0000 0001 0000"})), "7373 3031",
                                to(structure({to(structure({"0000 0001"})), "0002 0001 0000"})), "6C6F 636C",
                                to(structure({"0000 0000"}))});

  // LookupType, LookupFlag, SubTableCount, subtable offsets and, with
  // UseMarkFilteringSet (0x0010), MarkFilteringSet.
  auto single = structure({"0001", to(structure({"0001 0002 0005 0006"})), "0010"});
  // Each Ligature below is its first glyph, the components that follow it, and the ligature glyph.
  // So {5, fi, 30} with fi = {6} reads back as "5+6>30".
  std::vector<std::uint16_t> fi = {6}, ffi = {6, 7};
  // The second ligature subtable holds two ligatures with different first glyphs, 5 and 8. They
  // read back in the order written: "5+6+7>31 8+6>32".
  std::vector<Ligature> ligatures1 = {{5, fi, 30}}, ligatures2 = {{5, ffi, 31}, {8, fi, 32}};
  // ExtensionSubstFormat1: SubstFormat, ExtensionLookupType, ExtensionOffset.
  auto extension1 = structure({"0001 0004", to32(writeLigatureSubst(ligatures1))});
  // Both Extension subtables name type 4 (LigatureSubst) and use 32-bit offsets. The lookup
  // holding them is type 7, which is Extension in GSUB.
  auto extension2 = structure({"0001 0004", to32(writeLigatureSubst(ligatures2))});
  // This gives one input Coverage of two glyphs and one lookahead Coverage, with no backtrack. It
  // prints as "i[5 6] l[7]", in contrast to the GPOS context below, whose two input coverages
  // print as "[4][7]".
  std::vector<std::vector<std::uint16_t>> input = {{5, 6}}, lookahead = {{7}};
  ContextSubtable chain = writeChainContextFormat3({}, input, lookahead);
  // A record of sequenceIndex 0 and lookupListIndex 0, printed as "0:0".
  std::vector<SequenceLookupRecord> records = {{0, 0}};
  // The records go into the same subtable block that the lookup list then points to through
  // to(chain.block).
  writeSequenceLookupRecords(chain, records);
  // Lookup 0 is SingleSubst format 1 with flags 0x0018, so its trailing "0003" is read as the
  // MarkFilteringSet. Its delta 0x0010 = 16 maps the covered glyphs 5 and 6 to 21 and 22. Lookup 3
  // is type 2 with SubTableCount 0.
  auto lookupList = structure({"0004", to(structure({"0001 0018 0001", to(single), "0003"})),
                               to(structure({"0007 0001 0002", to(extension1), to(extension2)})),
                               to(structure({"0006 0000 0001", to(chain.block)})), to(structure({"0002 0000 0000"}))});
  // Version 1.1, whose FeatureVariations offset is not followed.
  auto header = structure({"0001 0001", to(scriptList), to(featureList), to(lookupList), "FFFF FFFF"});

  // The LayoutTable argument picks the lookup-type numbering. In GSUB, 7 is the Extension type and
  // 6 is chaining context.
  DecodedLayoutTable gsub = readLayoutTable(fixture::laidOut(header), LayoutTable::GSUB);
  ASSERT_EQ(gsub.scripts.size(), 2u);
  EXPECT_EQ(gsub.scripts[0].tag, Tag("DFLT"));
  ASSERT_TRUE(gsub.scripts[0].defaultLanguage);
  // The DFLT default LangSys "0000 0001 0002 0000 0002" has required feature 1 and the two feature
  // indices 0 and 2.
  EXPECT_EQ(text(*gsub.scripts[0].defaultLanguage), "required 1 features 0 2");
  EXPECT_TRUE(gsub.scripts[0].languages.empty());
  EXPECT_EQ(gsub.scripts[1].tag, Tag("latn"));
  // A NULL DefaultLangSys offset leaves defaultLanguage empty rather than failing.
  EXPECT_FALSE(gsub.scripts[1].defaultLanguage);
  ASSERT_EQ(gsub.scripts[1].languages.size(), 2u);
  EXPECT_EQ(gsub.scripts[1].languages[0].first, Tag("TRK "));
  EXPECT_EQ(text(gsub.scripts[1].languages[0].second), "required - features 1");
  EXPECT_EQ(gsub.scripts[1].languages[1].first, Tag("DEU "));
  EXPECT_EQ(text(gsub.scripts[1].languages[1].second), "required - features ");

  ASSERT_EQ(gsub.features.size(), 3u);
  EXPECT_EQ(gsub.features[0].tag, Tag("liga"));
  // hasParameters follows the FeatureParams offset. liga's offset is 0, while ss01's points at a
  // small structure.
  EXPECT_FALSE(gsub.features[0].hasParameters);
  EXPECT_EQ(text(gsub.features[0].lookups), "0");
  EXPECT_EQ(gsub.features[1].tag, Tag("ss01"));
  EXPECT_TRUE(gsub.features[1].hasParameters);
  // Lookup indices come back in the written order "1 0", not sorted.
  EXPECT_EQ(text(gsub.features[1].lookups), "1 0");
  // A feature with LookupIndexCount 0 is kept, with an empty list.
  EXPECT_EQ(text(gsub.features[2].lookups), "");

  ASSERT_EQ(gsub.lookups.size(), 4u);
  const DecodedLookup &first = gsub.lookups[0];
  EXPECT_EQ(first.type, LookupType::SingleSubst);
  // The flag word keeps the UseMarkFilteringSet bit 0x0010 even though that bit also caused
  // MarkFilteringSet to be read.
  EXPECT_EQ(first.flags, 0x0018);
  EXPECT_EQ(first.markFilteringSet, std::optional<std::uint16_t>(3));
  // This lookup is not an Extension, so extension is false and type is the lookup's own type.
  EXPECT_FALSE(first.extension);
  ASSERT_EQ(first.subtables.size(), 1u);
  EXPECT_EQ(text(std::get<std::vector<GlyphSubstitute>>(first.subtables[0])), "5>21 6>22");

  const DecodedLookup &extended = gsub.lookups[1];
  // For an Extension lookup, type is the type its subtables name (LigatureSubst), and extension
  // marks the wrapping.
  EXPECT_EQ(extended.type, LookupType::LigatureSubst);
  EXPECT_EQ(extended.flags, 0x0001);
  EXPECT_FALSE(extended.markFilteringSet);
  EXPECT_TRUE(extended.extension);
  ASSERT_EQ(extended.subtables.size(), 2u);
  EXPECT_EQ(text(std::get<std::vector<DecodedLigature>>(extended.subtables[0])), "5+6>30");
  EXPECT_EQ(text(std::get<std::vector<DecodedLigature>>(extended.subtables[1])), "5+6+7>31 8+6>32");

  EXPECT_EQ(gsub.lookups[2].type, LookupType::ChainContextSubst);
  ASSERT_EQ(gsub.lookups[2].subtables.size(), 1u);
  // Format 3 text always shows backtrack "b", input "i" and lookahead "l", even when a part is
  // empty.
  EXPECT_EQ(text(std::get<DecodedContext>(gsub.lookups[2].subtables[0])), "format 3 b i[5 6] l[7] records 0:0");
  EXPECT_EQ(gsub.lookups[3].type, LookupType::MultipleSubst);
  // A lookup with no subtables still reports its declared type.
  EXPECT_TRUE(gsub.lookups[3].subtables.empty());
}

// Each GPOS type reads into its own kind of subtable; an Extension lookup
// takes the type of the subtables it holds, of both PairPos formats here.
TEST(LayoutTableReader, ReadsEachPositioningTypeAndUnwrapsExtensions) {
  // The pair 4+7 moves the first glyph by XAdvance -80 under ValueFormat 0x4. The second
  // ValueRecord is empty, which matches ValueFormat2 0 in writePairPosFormat1 below.
  std::vector<PairAdjustment> pairs = {{4, 7, ValueRecord{0, 0, -80, 0, 0x4}, ValueRecord{}}};
  // PairPosFormat2: Coverage of glyph 4, ValueFormats 4 and 0, ClassDef1 putting glyph 4 in class
  // 1, and an empty format 2 ClassDef2. Then Class1Count 2, Class2Count 1, and two XAdvance
  // values, 0 and 0xFFEC. The second of these is asserted as -20 below.
  auto classPairs = structure({"0002", to(structure({"0001 0001 0004"})), "0004 0000",
                               to(structure({"0001 0004 0001 0001"})), to(structure({"0002 0000"})), "0002 0001",
                               "0000 FFEC"});
  // ExtensionPosFormat1: PosFormat, ExtensionLookupType, ExtensionOffset.
  auto extensionLookup = structure({"0009 0000 0002",
                                    to(structure({"0001 0002", to32(writePairPosFormat1(pairs, 4, 0))})),
                                    to(structure({"0001 0002", to32(classPairs)}))});
  // CursivePosFormat1 covers glyph 9 with an entry anchor (1,2) and a NULL exit anchor. The NULL
  // exit prints as "-" in "9(1,2)-".
  auto cursive = structure({"0001", to(structure({"0001 0001 0009"})), "0001", to(writeAnchorFormat1(1, 2)), "0000"});
  // Mark glyph 10 is in class 0 with anchor (0,500), and base glyph 11 has one anchor (0,700) for
  // that single mark class.
  std::vector<MarkAttachment> marks = {{10, 0, writeAnchorFormat1(0, 500)}};
  std::vector<BaseAttachment> bases = {{11, {writeAnchorFormat1(0, 700)}}};
  // Two input coverages of one glyph each, printed as "i[4][7]". The record below applies lookup 0
  // at sequence position 1.
  std::vector<std::vector<std::uint16_t>> input = {{4}, {7}};
  ContextSubtable context = writeContextFormat3(input);
  std::vector<SequenceLookupRecord> records = {{1, 0}};
  writeSequenceLookupRecords(context, records);
  // GPOS numbering: 9 is Extension, 3 cursive, 6 mark-to-mark and 7 context.
  auto lookupList = structure({"0004", to(extensionLookup), to(structure({"0003 0000 0001", to(cursive)})),
                               to(structure({"0006 0000 0001", to(writeMarkMarkPos(marks, bases, 1))})),
                               to(structure({"0007 0000 0001", to(context.block)}))});
  // A NULL ScriptList or FeatureList is an empty list.
  auto header = structure({"0001 0000 0000 0000", to(lookupList)});

  // The ScriptList and FeatureList offsets here are 0, so only the LookupList is followed.
  DecodedLayoutTable gpos = readLayoutTable(fixture::laidOut(header), LayoutTable::GPOS);
  EXPECT_TRUE(gpos.scripts.empty());
  EXPECT_TRUE(gpos.features.empty());
  ASSERT_EQ(gpos.lookups.size(), 4u);
  EXPECT_EQ(gpos.lookups[0].type, LookupType::PairPos);
  EXPECT_TRUE(gpos.lookups[0].extension);
  ASSERT_EQ(gpos.lookups[0].subtables.size(), 2u);
  // "formats 4/0" are ValueFormat1 and ValueFormat2. Each ValueRecord prints its four values and
  // then its own format.
  EXPECT_EQ(text(std::get<DecodedPairPosFormat1>(gpos.lookups[0].subtables[0])),
            "formats 4/0: 4+7<0,0,-80,0/0004><0,0,0,0/0000>");
  // values1 holds one record per class 1 entry. Index 1 is the second record, the one with
  // XAdvance -20.
  const auto &classes = std::get<DecodedPairPosFormat2>(gpos.lookups[0].subtables[1]);
  // The empty format 2 ClassDef2 yields no entries, so only classDef1 is checked.
  EXPECT_EQ(text(classes.classDef1), "4=1");
  ASSERT_EQ(classes.values1.size(), 2u);
  EXPECT_EQ(text(classes.values1[1]), "<0,0,-20,0/0004>");

  EXPECT_EQ(gpos.lookups[1].type, LookupType::CursivePos);
  // The missing exit anchor prints as "-" after the entry anchor (1,2).
  EXPECT_EQ(text(std::get<std::vector<DecodedCursiveGlyph>>(gpos.lookups[1].subtables[0])), "9(1,2)-");
  EXPECT_EQ(gpos.lookups[2].type, LookupType::MarkMarkPos);
  // The mark class count and each glyph's anchors are kept, so the mark-to-mark subtable reads
  // into the same kind of result as mark-to-base.
  EXPECT_EQ(text(std::get<DecodedMarkAttachment>(gpos.lookups[2].subtables[0])),
            "classes 1 marks 10=0(0,500) bases 11[(0,700)]");
  EXPECT_EQ(gpos.lookups[3].type, LookupType::ContextPos);
  // records "1:0" is sequenceIndex 1 and lookupListIndex 0, as written by
  // writeSequenceLookupRecords above.
  EXPECT_EQ(text(std::get<DecodedContext>(gpos.lookups[3].subtables[0])), "format 3 b i[4][7] l records 1:0");
}

// The context names the table, and the lookup and subtable where the
// broken structure belongs to one.
TEST(LayoutTableReader, BrokenTablesFailNamingTheLookupSubtableAndOffset) {
  // broken labels a case in failure output, which picks GSUB or GPOS numbering, table is hex read
  // through tableOf, and expected is the whole message.
  struct Case {
    const char *broken;
    LayoutTable which;
    std::string table;
    const char *expected;
  } cases[] = {
      {"unknown version", LayoutTable::GPOS, "0001 0002 000A 000C 000E 0000 0000 0000",
       "reading the 'GPOS' table: Unknown version 1.2."},
      {"truncated header", LayoutTable::GPOS, "0001 0000 000A",
       "reading the 'GPOS' table: Bounds checking error while reading 2 bytes from position 6."},
      // ScriptList at 10: ScriptCount, ScriptRecord; its Script at 18:
      // DefaultLangSys, LangSysCount, LangSysRecord
      {"NULL LangSys", LayoutTable::GSUB, "0001 0000 000A 0000 0000  0001 6C61 746E 0008  0000 0001 5452 4B20 0000",
       "reading the 'GSUB' table: NULL offset to the LangSys table from the structure at offset 18."},
      // The lookup at 18: LookupType, LookupFlag, SubTableCount, offsets
      {"unknown GPOS lookup type", LayoutTable::GPOS, std::string(oneLookup) + "000A 0000 0000",
       "reading the 'GPOS' table, lookup 0: Lookup table at offset 18: unknown lookup type 10."},
      {"GPOS lookup type in GSUB", LayoutTable::GSUB, std::string(oneLookup) + "0009 0000 0000",
       "reading the 'GSUB' table, lookup 0: Lookup table at offset 18: unknown lookup type 9."},
      {"missing MarkFilteringSet", LayoutTable::GPOS, std::string(oneLookup) + "0001 0010 0000",
       "reading the 'GPOS' table, lookup 0: Bounds checking error while reading 2 bytes from position 24."},
      {"NULL subtable", LayoutTable::GPOS, std::string(oneLookup) + "0001 0000 0001 0000",
       "reading the 'GPOS' table, lookup 0, subtable 0: NULL offset to the lookup subtable from the structure at "
       "offset 18."},
      // The Extension subtable at 26: format, ExtensionLookupType,
      // ExtensionOffset
      {"extension of an extension", LayoutTable::GPOS,
       std::string(oneLookup) + "0009 0000 0001 0008  0001 0009 0000 0008",
       "reading the 'GPOS' table, lookup 0, subtable 0: Extension subtable at offset 26: an Extension subtable "
       "holds another."},
      {"unknown extension format", LayoutTable::GSUB,
       std::string(oneLookup) + "0007 0000 0001 0008  0002 0001 0000 0008",
       "reading the 'GSUB' table, lookup 0, subtable 0: Extension subtable at offset 26: unknown format 2."},
      {"extension of an unknown type", LayoutTable::GSUB,
       std::string(oneLookup) + "0007 0000 0001 0008  0001 0009 0000 0008",
       "reading the 'GSUB' table, lookup 0, subtable 0: Extension subtable at offset 26: unknown lookup type 9."},
      {"extension past the end", LayoutTable::GPOS,
       std::string(oneLookup) + "0009 0000 0001 0008  0001 0001 0001 0000",
       "reading the 'GPOS' table, lookup 0, subtable 0: Offset 65536 to the extended subtable from the structure at "
       "offset 26 leads past the end of the table."},
      // Two Extension subtables, at 28 and 36, both to the SinglePos at 44,
      // whose Coverage is at 50; the second names PairPos.
      {"extension of two types", LayoutTable::GPOS,
       std::string(oneLookup) +
           "0009 0000 0002 000A 0012  0001 0001 0000 0010  0001 0002 0000 0008  0001 0006 0000  0001 0000",
       "reading the 'GPOS' table, lookup 0, subtable 1: Extension subtable at offset 36: lookup type 2 after "
       "subtables of type 1."},
  };
  // errorText runs the read and returns the thrown message. The context grows to ", lookup N" or
  // ", lookup N, subtable M" only when the failure lies inside them. For "missing
  // MarkFilteringSet", oneLookup is 18 bytes and the lookup adds 6, so the set would sit at 24,
  // which is the table's end.
  for (const Case &test : cases)
    EXPECT_EQ(fixture::errorText([&] { readLayoutTable(tableOf(test.table), test.which); }), test.expected)
        << test.broken;
}

// Two lookups of a SinglePos each; the Coverage of the second lookup's
// subtable lists two glyphs but holds one, where the table ends.
TEST(LayoutTableReader, MessageOfABrokenTableInAFont) {
  // The first lookup's Coverage "0001 0000" holds no glyphs, so lookup 0 reads cleanly. The second
  // Coverage at 52 claims two glyphs, but only glyph 5 at 56 remains in the 58-byte table.
  const char *const gpos =
      "0001 0000 000A 000C 000E"  // Version 1.0, ScriptList, FeatureList, LookupList
      " 0000  0000"               // ScriptCount, FeatureCount
      " 0002 0006 000E"           // LookupCount, Lookup offsets: 20, 28
      " 0001 0000 0001 0010"      // LookupType, LookupFlag, SubTableCount, subtable at 36
      " 0001 0000 0001 0012"      // the same, subtable at 46
      " 0001 0006 0000  0001 0000"      // PosFormat, Coverage (at 42), ValueFormat; the Coverage
      " 0001 0006 0000  0001 0002 0005";  // the same, Coverage at 52
  // Reading the two glyph IDs needs 4 bytes from position 56, and only 2 are left. The failure is
  // tied to lookup 1, subtable 0.
  EXPECT_EQ(fixture::errorText([&] { readLayoutTable(tableOf(gpos), LayoutTable::GPOS); }),
            "reading the 'GPOS' table, lookup 1, subtable 0: Bounds checking error while reading 4 bytes from "
            "position 56.");

  // The table read from a font, whose name the caller puts in the context.
  TempDirectory directory;
  std::string path = directory.file("broken.ttf").string();
  // The bytes are added as a GPOS table to a three-glyph TrueType font and written to a file, so
  // the read goes through a real font file.
  fixture::trueTypeFont(fixture::triangleGlyphs(3)).add("GPOS", fixture::bytes(gpos)).sortTables().write(path);
  fixture::TestFontFile font;
  font.readTables(path.c_str());
  // The same GPOS bytes, now taken as a block from the font read back.
  auto table = font.getTable("GPOS", true)->data();
  // With the guard in place, the same failure is prefixed with Font "path", as the expectation
  // shows. Without it, the message starts at "reading".
  OpenType::FontContextGuard context(font);
  EXPECT_EQ(fixture::errorText([&] { readLayoutTable(table, LayoutTable::GPOS); }),
            "Font \"" + path +
                "\", reading the 'GPOS' table, lookup 1, subtable 0: Bounds checking error while reading 4 bytes "
                "from position 56.");
}

// "4=100,:7 5=-100+device,200": each ligature's glyph and carets, Format 2
// as ":point", Format 3 with "+device" when its device table is not NULL.
std::string text(const std::vector<LigatureCarets> &ligatures) {
  // Ligatures are separated by a space, and carets within one ligature by a comma.
  std::string result;
  for (const LigatureCarets &ligature : ligatures) {
    result += (result.empty() ? "" : " ") + std::to_string(ligature.glyph) + "=";
    for (std::size_t i = 0; i < ligature.carets.size(); ++i) {
      const CaretValue &caret = ligature.carets[i];
      result += i ? "," : "";
      // Formats 1 and 3 both print their coordinate. Only format 2 prints a contour point, behind
      // ":".
      result += caret.format == 2 ? ":" + std::to_string(caret.pointIndex) : std::to_string(caret.coordinate);
      // "+device" is added only for format 3 with a device table, so a format 3 caret with a NULL
      // device looks like format 1.
      if (caret.format == 3 && caret.hasDevice) result += "+device";
    }
  }
  return result;
}

// One builder per GDEF version. Each checks both what is read and which offsets are only noted as
// present.
TEST(GdefReader, ReadsTheClassesAndMarkGlyphSetsOfEachVersion) {
  // Version, GlyphClassDef, AttachList, LigCaretList, MarkAttachClassDef;
  // the AttachList is not read. LigCaretList: Coverage, LigGlyphCount,
  // LigGlyphs; LigGlyph: CaretCount, CaretValues; CaretValue Format 1
  // (coordinate), 2 (contour point), 3 (coordinate, device table).
  auto ligCaretList = structure(
      {to(structure({"0001 0002 0004 0005"})), "0002",
       to(structure({"0002", to(structure({"0001 0064"})), to(structure({"0002 0007"}))})),
       to(structure({"0002", to(structure({"0003 FF9C", to(structure({"000C 000C 0001 1000"}))})),
                     to(structure({"0003 00C8 0000"}))}))});
  // Version 1.0 with a format 1 GlyphClassDef from glyph 4 over three glyphs, in classes 1, 0 and
  // 3. AttachList and MarkAttachClassDef are NULL.
  auto version10 = structure({"0001 0000", to(structure({"0001 0004 0003 0001 0000 0003"})), "0000",
                              to(ligCaretList), "0000"});
  DecodedGdef gdef = readGdefTable(fixture::laidOut(version10));
  // Glyph 4 has a coordinate of 100 and point 7. Glyph 5 has -100 with a device table, then 200
  // whose NULL device adds no "+device".
  EXPECT_EQ(text(gdef.ligatureCarets), "4=100,:7 5=-100+device,200");
  // Class 0 entries are dropped, so glyph 5 is missing and the three glyphs from 4 give "4=1 6=3".
  EXPECT_EQ(text(gdef.glyphClasses), "4=1 6=3");
  EXPECT_TRUE(gdef.markAttachClasses.empty());
  EXPECT_TRUE(gdef.markGlyphSets.empty());
  // The flags record only whether the offsets are non-zero.
  EXPECT_FALSE(gdef.hasAttachList);
  EXPECT_TRUE(gdef.hasLigatureCarets);
  EXPECT_FALSE(gdef.hasItemVariationStore);

  // Version 1.2 adds MarkGlyphSetsDef: format, MarkGlyphSetCount, 32-bit
  // Coverage offsets from it.
  auto markGlyphSets = structure({"0001 0002", to32(structure({"0001 0002 0010 0011"})),
                                  to32(structure({"0001 0001 0012"}))});
  // Version 1.2 with no GlyphClassDef, an AttachList offset to a bare "0000", no LigCaretList, and
  // a format 2 MarkAttachClassDef. That ClassDef has one range, 16 to 17, in class 1.
  auto version12 = structure({"0001 0002 0000", to(structure({"0000"})), "0000",
                              to(structure({"0002 0001 0010 0011 0001"})), to(markGlyphSets)});
  gdef = readGdefTable(fixture::laidOut(version12));
  EXPECT_TRUE(gdef.glyphClasses.empty());
  // A ClassDef range is expanded into one entry per glyph.
  EXPECT_EQ(text(gdef.markAttachClasses), "16=1 17=1");
  EXPECT_EQ(fixture::coverageTexts(gdef.markGlyphSets), "[16 17][18]");
  // A non-zero AttachList offset sets the flag even though the AttachList itself is not read.
  EXPECT_TRUE(gdef.hasAttachList);
  EXPECT_FALSE(gdef.hasLigatureCarets);

  // Version 1.3 adds a 32-bit ItemVarStore offset, which is not followed.
  auto version13 = structure({"0001 0003 0000 0000 0000 0000 0000", to32(structure({"0001"}))});
  // The five 16-bit offsets are 0, and only the 32-bit ItemVarStore offset is set, which is enough
  // for the flag.
  EXPECT_TRUE(readGdefTable(fixture::laidOut(version13)).hasItemVariationStore);

  // The same shape as the layout cases, without a table selector.
  struct Case {
    const char *broken;
    const char *table;
    const char *expected;
  } cases[] = {
      {"unknown version", "0001 0001 0000 0000 0000 0000", "reading the 'GDEF' table: Unknown version 1.1."},
      {"truncated version 1.2 header", "0001 0002 0000 0000 0000 0000",
       "reading the 'GDEF' table: Bounds checking error while reading 2 bytes from position 12."},
      // MarkGlyphSetsDef at 14
      {"unknown MarkGlyphSetsDef format", "0001 0002 0000 0000 0000 0000 000E 0002 0000",
       "reading the 'GDEF' table: MarkGlyphSetsDef table at offset 14: unknown format 2."},
      {"NULL mark glyph set", "0001 0002 0000 0000 0000 0000 000E 0001 0001 0000 0000",
       "reading the 'GDEF' table: NULL offset to the Coverage table from the structure at offset 14."},
      // LigCaretList at 12, its Coverage at 18, its LigGlyph at 24 and
      // that one's CaretValue at 28.
      {"unknown CaretValue format",
       "0001 0000 0000 0000 000C 0000  0006 0001 000C  0001 0001 0004  0001 0004  0004 0000",
       "reading the 'GDEF' table: CaretValue table at offset 28: unknown format 4."},
      {"truncated CaretValue", "0001 0000 0000 0000 000C 0000  0006 0001 000C  0001 0001 0004  0001 0004  0001",
       "reading the 'GDEF' table: Bounds checking error while reading 2 bytes from position 30."},
      {"NULL CaretValue", "0001 0000 0000 0000 000C 0000  0006 0001 000C  0001 0001 0004  0001 0000",
       "reading the 'GDEF' table: NULL offset to the CaretValue table from the structure at offset 24."},
      {"fewer LigGlyphs than covered glyphs", "0001 0000 0000 0000 000C 0000  0006 0001 0000  0001 0002 0004 0005",
       "reading the 'GDEF' table: LigCaretList table at offset 12: 1 LigGlyph tables for 2 glyphs of its Coverage."},
  };
  // These messages have no lookup context. A failure names either the bounds position or the
  // structure and its offset. In "fewer LigGlyphs", the count check fails before the NULL LigGlyph
  // offset is reached.
  for (const Case &test : cases)
    EXPECT_EQ(fixture::errorText([&] { readGdefTable(tableOf(test.table)); }), test.expected) << test.broken;
}

namespace {

// The digest tests/assembly/digest_layout.py prints from fontTools, made
// from the tables as read.
class Digest {
 public:
  // All lines written so far. The test compares this whole text against the script's standard
  // output, so every line must match it exactly.
  std::string text() const { return out_.str(); }

  // A null table prints "TAG absent". Otherwise it prints the tag, then a line per script, per
  // feature and per lookup, and an indented line per subtable. A read failure throws out of here
  // and fails the test.
  void layout(const char *tag, util::CountedPointer<OpenType::Block> table, LayoutTable which) {
    if (!table) {
      out_ << tag << " absent\n";
      return;
    }
    out_ << tag << "\n";
    DecodedLayoutTable decoded = readLayoutTable(table, which);
    for (const DecodedScript &script : decoded.scripts) {
      out_ << "script " << tagText(script.tag) << " ";
      std::string systems;
      // The default system comes first as "default=", then each language as tag=system, separated
      // by spaces. A script with neither prints the tag followed by an empty list.
      if (script.defaultLanguage) systems += "default=" + languageSystem(*script.defaultLanguage);
      for (const auto &[tag, system] : script.languages)
        systems += (systems.empty() ? "" : " ") + tagText(tag) + "=" + languageSystem(system);
      out_ << systems << "\n";
    }
    // hasParameters streams as 1 or 0, since no boolalpha is set.
    for (const DecodedFeature &feature : decoded.features)
      out_ << "feature " << tagText(feature.tag) << " " << feature.hasParameters << " "
           << fixture::list(feature.lookups) << "\n";
    for (std::size_t i = 0; i < decoded.lookups.size(); ++i) {
      const DecodedLookup &lookup = decoded.lookups[i];
      // For an Extension lookup this is the wrapped type's number. Flags and the filter set are
      // printed in decimal.
      out_ << "lookup " << i << " type " << lookupTypeNumber(lookup.type) << " flag " << lookup.flags;
      if (lookup.markFilteringSet) out_ << " filter " << *lookup.markFilteringSet;
      out_ << " extension " << lookup.extension << " subtables " << lookup.subtables.size() << "\n";
      for (const DecodedSubtable &subtable : lookup.subtables) {
        out_ << "  ";
        // The loop variable named subtable hides the member overloads, so this-> is needed to
        // reach them. std::visit then picks the overload for the variant's alternative.
        std::visit([&](const auto &decoded) { this->subtable(decoded, lookup.type); }, subtable);
        out_ << "\n";
      }
    }
  }

  // For GDEF it prints counts and checksums rather than every entry: class entries weighted by
  // class, two presence flags, and the set count with the sum of all glyphs in the mark sets.
  void gdef(util::CountedPointer<OpenType::Block> table) {
    if (!table) {
      out_ << "GDEF absent\n";
      return;
    }
    DecodedGdef decoded = readGdefTable(table);
    // With the version 1.0 classes "4=1 6=3" above, this would print "2 22", since 4·1 + 6·3 = 22.
    out_ << "GlyphClassDef " << decoded.glyphClasses.size() << " " << classes(decoded.glyphClasses) << "\n";
    out_ << "MarkAttachClassDef " << decoded.markAttachClasses.size() << " " << classes(decoded.markAttachClasses)
         << "\n";
    out_ << "AttachList " << decoded.hasAttachList << " LigCaretList " << decoded.hasLigatureCarets << "\n";
    long long total = 0;
    // For the mark sets [16 17][18] above, the total is 16 + 17 + 18 = 51.
    for (const auto &set : decoded.markGlyphSets) total += sum(set);
    out_ << "MarkGlyphSets " << decoded.markGlyphSets.size() << " " << total << "\n";
  }

 private:
  // The four characters, trailing spaces kept.
  static std::string tagText(Tag tag) {
    // Every byte is kept, so "DEU " prints with its trailing space.
    return {char(tag.byte(0)), char(tag.byte(1)), char(tag.byte(2)), char(tag.byte(3))};
  }

  static std::string languageSystem(const DecodedLanguageSystem &system) {
    // The required index is printed as a number, so "none" shows as 65535 here, unlike the "-" of
    // the text helper at the top.
    return std::to_string(system.requiredFeature) + ":" + fixture::list(system.features);
  }

  static long long sum(const std::vector<std::uint16_t> &numbers) {
    long long total = 0;
    for (std::uint16_t number : numbers) total += number;
    return total;
  }
  // Each entry adds glyph × class, so class 0 entries add nothing. The cast makes the product in
  // long long.
  static long long classes(const std::vector<ClassedGlyph> &classes) {
    long long total = 0;
    for (const ClassedGlyph &entry : classes) total += (long long)entry.glyph * entry.glyphClass;
    return total;
  }
  static long long value(const ValueRecord &value) {
    // Only the four positioning values are summed, not the format or any device tables.
    return value.XPlacement + value.YPlacement + value.XAdvance + value.YAdvance;
  }
  static long long anchor(const std::optional<DecodedAnchor> &anchor) {
    // A missing anchor adds 0, so NULL anchors and zero-valued ones add the same.
    return anchor ? anchor->x + anchor->y + anchor->anchorPoint : 0;
  }
  static long long records(const std::vector<SequenceLookupRecord> &records) {
    long long total = 0;
    for (const SequenceLookupRecord &record : records) total += record.sequenceIndex + record.lookupListIndex;
    return total;
  }
  static long long coverages(const std::vector<std::vector<std::uint16_t>> &coverages) {
    long long total = 0;
    for (const auto &coverage : coverages) total += sum(coverage);
    return total;
  }

  // Each subtable overload prints a kind name, a count and a sum of what the subtable holds.
  void subtable(const std::vector<GlyphSubstitute> &substitutions, LookupType) {
    long long total = 0;
    for (const GlyphSubstitute &substitution : substitutions) total += substitution.glyph + substitution.substitute;
    out_ << "single " << substitutions.size() << " " << total;
  }
  void subtable(const std::vector<DecodedSequence> &sequences, LookupType) {
    long long total = 0;
    for (const DecodedSequence &sequence : sequences) total += sequence.glyph + sum(sequence.substitutes);
    out_ << "multiple " << sequences.size() << " " << total;
  }
  void subtable(const std::vector<DecodedAlternateSet> &sets, LookupType) {
    long long total = 0;
    for (const DecodedAlternateSet &set : sets) total += set.glyph + sum(set.alternates);
    out_ << "alternate " << sets.size() << " " << total;
  }
  void subtable(const std::vector<DecodedLigature> &ligatures, LookupType) {
    long long total = 0;
    for (const DecodedLigature &ligature : ligatures) total += sum(ligature.components) + ligature.ligatureGlyph;
    out_ << "ligature " << ligatures.size() << " " << total;
  }
  void subtable(const DecodedContext &context, LookupType) {
    // For format 3 it prints the number of coverages of all three parts and the sum of their
    // glyphs plus the records. The GSUB chain above gives "context3 2 18": two coverages, 5 + 6 +
    // 7, and the record 0:0.
    if (context.format == 3) {
      out_ << "context3 "
           << context.backtrackCoverages.size() + context.inputCoverages.size() + context.lookaheadCoverages.size()
           << " "
           << coverages(context.backtrackCoverages) + coverages(context.inputCoverages) +
                  coverages(context.lookaheadCoverages) + records(context.records);
      return;
    }
    // Formats 1 and 2 print "context" with the format number, the rule count, and a sum over the
    // coverage, the three class lists and every rule's sequences and records.
    long long total = sum(context.coverage) + classes(context.backtrackClasses) + classes(context.inputClasses) +
                      classes(context.lookaheadClasses);
    for (const DecodedContext::Rule &rule : context.rules)
      total += sum(rule.backtrack) + sum(rule.input) + sum(rule.lookahead) + records(rule.records);
    out_ << "context" << context.format << " " << context.rules.size() << " " << total;
  }
  void subtable(const DecodedReverseChain &chain, LookupType) {
    // Both coverage lists and every substitution pair add to one total. The count is of
    // substitutions only.
    long long total = coverages(chain.backtrackCoverages) + coverages(chain.lookaheadCoverages);
    for (const GlyphSubstitute &substitution : chain.substitutions)
      total += substitution.glyph + substitution.substitute;
    out_ << "reverse " << chain.substitutions.size() << " " << total;
  }
  void subtable(const DecodedSinglePos &single, LookupType) {
    long long total = 0;
    for (const GlyphValue &glyph : single.values) total += glyph.glyph + value(glyph.value);
    out_ << "single " << single.values.size() << " " << total;
  }
  void subtable(const DecodedPairPosFormat1 &pairs, LookupType) {
    long long total = 0;
    for (const PairAdjustment &pair : pairs.pairs)
      total += pair.firstGlyph + pair.secondGlyph + value(pair.value1) + value(pair.value2);
    out_ << "pair1 " << pairs.pairs.size() << " " << total;
  }
  void subtable(const DecodedPairPosFormat2 &pairs, LookupType) {
    long long total = sum(pairs.coverage) + classes(pairs.classDef1) + classes(pairs.classDef2);
    for (const ValueRecord &record : pairs.values1) total += value(record);
    for (const ValueRecord &record : pairs.values2) total += value(record);
    // The product is taken in long long. For the class-based pairs in the GPOS test it is 2 × 1 =
    // 2.
    out_ << "pair2 " << (long long)pairs.class1Count * pairs.class2Count << " " << total;
  }
  void subtable(const std::vector<DecodedCursiveGlyph> &glyphs, LookupType) {
    long long total = 0;
    // For the cursive glyph "9(1,2)-" above, the missing exit adds 0 to 9 plus the entry anchor.
    for (const DecodedCursiveGlyph &glyph : glyphs) total += glyph.glyph + anchor(glyph.entry) + anchor(glyph.exit);
    out_ << "cursive " << glyphs.size() << " " << total;
  }
  // Shared by mark-to-base or mark-to-mark and mark-to-ligature: each mark adds its glyph, its
  // class and its anchor.
  long long marks(const std::vector<DecodedMark> &marks) {
    long long total = 0;
    for (const DecodedMark &mark : marks) total += mark.glyph + mark.markClass + anchor(mark.anchor);
    return total;
  }
  void subtable(const DecodedMarkAttachment &attachment, LookupType) {
    long long total = marks(attachment.marks);
    for (const DecodedBase &base : attachment.bases) {
      total += base.glyph;
      // Base anchors can be absent, and anchor() counts those as 0.
      for (const auto &baseAnchor : base.anchors) total += anchor(baseAnchor);
    }
    out_ << "mark " << attachment.marks.size() << " " << attachment.bases.size() << " " << total;
  }
  void subtable(const DecodedMarkLigPos &attachment, LookupType) {
    long long total = marks(attachment.marks);
    std::size_t components = 0;
    for (const DecodedLigatureAnchors &ligature : attachment.ligatures) {
      total += ligature.glyph;
      // components counts the ligature components of all ligatures together and is printed
      // separately from the ligature count.
      components += ligature.components.size();
      for (const auto &anchors : ligature.components)
        for (const auto &ligatureAnchor : anchors) total += anchor(ligatureAnchor);
    }
    out_ << "marklig " << attachment.marks.size() << " " << attachment.ligatures.size() << " " << components << " "
         << total;
  }

  // Accumulates the whole digest of one font. Each test makes a fresh Digest.
  std::ostringstream out_;
};

// Each parameter is one font path from realfonts::dejaVuFonts().
class DejaVuLayout : public testing::TestWithParam<std::string> {};

}  // namespace

// Every lookup of every DejaVu font: its type, flags and subtables, and in
// each subtable the count and the sum of what it holds, alike to fontTools.
TEST_P(DejaVuLayout, ReadsAsFontToolsDoes) {
  // The test needs a non-empty path and fontTools before any table is read.
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "DejaVu fonts in " << realfonts::dejaVuFolder);
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  const std::string &path = GetParam();
  fixture::TestFontFile font;
  font.readTables(path.c_str());
  // A table missing from the font becomes a null block, which the digest prints as absent.
  auto data = [&](Tag tag) {
    auto table = font.getTable(tag, false);
    return table ? table->data() : util::CountedPointer<OpenType::Block>();
  };
  Digest digest;
  // GSUB, then GPOS, then GDEF: the order of the lines in the script's output, since the whole
  // text is compared.
  digest.layout("GSUB", data("GSUB"), LayoutTable::GSUB);
  digest.layout("GPOS", data("GPOS"), LayoutTable::GPOS);
  digest.gdef(data("GDEF"));

  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/assembly/digest_layout.py";
  // The script gets the same font path and writes its digest to standard output.
  ProcessResult expected = runProcess(std::filesystem::temp_directory_path(), {realfonts::python, script, path});
  // A failing script fails the test with its error output, before anything is compared.
  ASSERT_EQ(expected.exitStatus, 0) << expected.standardError;
  EXPECT_EQ(digest.text(), expected.standardOutput);
}

// One test per DejaVu font, each named from its path by fontTestName.
INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuLayout, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           return realfonts::fontTestName(info.param);
                         });
