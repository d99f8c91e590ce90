// The glyph names of 'CFF ' tables: tables built here for every form of
// charset and for every check of the reader, and tables that fontTools
// writes, whose glyph order the names must be.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "font/CffGlyphNames.h"
#include "support/CffBuilder.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

using fixture::CffFields;
using fixture::cffCharset0;
using fixture::cffCharsetRanges;

namespace {

// The names, and "(CID-keyed)" after them for a CID-keyed font.
std::vector<std::string> readNames(const std::string &table, std::uint16_t glyphCount) {
  // The glyph count comes from outside the table, and the reader checks it against the CharStrings
  // INDEX.
  OpenType::CffGlyphNames read = OpenType::readCffGlyphNames(fixture::block(table), glyphCount);
  std::vector<std::string> names;
  for (const util::String &name : read.names) names.push_back(name.toStdString());
  if (read.cidKeyed) names.push_back("(CID-keyed)");
  return names;
}

// prefix0, prefix1, ... after the names given.
std::vector<std::string> numbered(std::vector<std::string> names, const std::string &prefix, int count) {
  // For example, numbered({".notdef"}, "s", 2) gives .notdef, s0, s1.
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

struct NamingCase {
  const char *name;
  CffFields fields;
  std::vector<std::string> names;
};

// SIDs 0 to 390 are standard strings, and 391 onward are the custom ones in the String INDEX. A
// range (first, n) names n + 1 glyphs: in the format 1 case, (1, 2) gives SIDs 1 to 3, space to
// quotedbl, and (391, 2) gives s0 to s2, 7 glyphs with .notdef. The format 2 range (391, 299)
// names 300 glyphs, more than a one-byte count allows. In CID-keyed fonts the same numbers are
// CIDs, and SID 0 names .notdef again.
std::vector<NamingCase> namingCases() {
  return {
      {"format 0, standard and custom strings",
       {.glyphCount = 5, .strings = {"a.alt", "f_i"}, .charset = cffCharset0({66, 391, 392, 109})},
       {".notdef", "a", "a.alt", "f_i", "fi"}},
      {"format 1",
       {.glyphCount = 7, .strings = {"s0", "s1", "s2"}, .charset = cffCharsetRanges(1, {{1, 2}, {391, 2}})},
       {".notdef", "space", "exclam", "quotedbl", "s0", "s1", "s2"}},
      {"format 2, a range of more than 256 glyphs",
       {.glyphCount = 301, .strings = numbered({}, "s", 300), .charset = cffCharsetRanges(2, {{391, 299}})},
       numbered({".notdef"}, "s", 300)},
      {"the ISOAdobe charset", {.glyphCount = 4}, {".notdef", "space", "exclam", "quotedbl"}},
      {"the Expert charset", {.glyphCount = 4, .predefinedCharset = 1},
       {".notdef", "space", "exclamsmall", "Hungarumlautsmall"}},
      {"the ExpertSubset charset", {.glyphCount = 4, .predefinedCharset = 2},
       {".notdef", "space", "dollaroldstyle", "dollarsuperior"}},
      {"no charset operator: ISOAdobe", {.glyphCount = 3, .withCharset = false}, {".notdef", "space", "exclam"}},
      {"CID-keyed, format 0", {.glyphCount = 4, .charset = cffCharset0({1, 300, 65535}), .cidKeyed = true},
       {".notdef", "cid00001", "cid00300", "cid65535", "(CID-keyed)"}},
      {"CID-keyed, format 2",
       {.glyphCount = 4, .charset = cffCharsetRanges(2, {{7, 0}, {10000, 1}}), .cidKeyed = true},
       {".notdef", "cid00007", "cid10000", "cid10001", "(CID-keyed)"}},
      {"CID-keyed, a predefined charset's numbers as CIDs", {.glyphCount = 3, .cidKeyed = true},
       {".notdef", "cid00001", "cid00002", "(CID-keyed)"}},
      {"repeated, empty and non-ASCII names",
       {.glyphCount = 6, .strings = {"", "\xC3\xA9", "a"}, .charset = cffCharset0({391, 392, 393, 66, 0})},
       {".notdef", "", "\xC3\xA9", "a", "a", ".notdef"}},
      // Integers of 1, 2, 3 and 5 bytes at the ends of their ranges, reals
      // ending in either nibble, and a two-byte operator other than ROS.
      {"operands of every encoding before the offsets",
       {.glyphCount = 3,
        .strings = {"x"},
        .charset = cffCharset0({391, 2}),
        .topDict = fixture::bytes("1C8000 1D7FFFFFFF 20 F6 F700 FAFF FB00 FEFF 05 "
                                  "1E1F 1EE2A25F 1E12F0 0C02")},
       {".notdef", "x", "exclam"}},
      {"a String INDEX of three-byte offsets",
       {.glyphCount = 3, .charset = cffCharset0({392, 391}), .rawStringIndex = fixture::cffIndex({"a.alt", "f_i"}, 3)},
       {".notdef", "f_i", "a.alt"}},
      {"no glyphs", {.glyphCount = 0}, {}},
  };
}

// Three glyphs, named by a standard and a custom string: the header at 0,
// the Name INDEX at 4, the Top DICT INDEX at 10 with the DICT at 15, the
// String INDEX at 27, the Global Subr INDEX at 37, the charset at 39 and the
// CharStrings INDEX at 44, 54 bytes in all; changed as told.
std::string threeGlyphs(void (*change)(CffFields &) = nullptr) {
  // SID 1 is space and SID 391 is a.alt, the one custom string; change edits the fields before the
  // table is built.
  CffFields fields{.glyphCount = 3, .strings = {"a.alt"}, .charset = cffCharset0({1, 391})};
  if (change) change(fields);
  return fixture::cffTable(fields);
}

// Two hex digits make one byte, so hex.size() / 2 bytes are overwritten at offset: patched(t, 2,
// "03") sets the header size byte to 3. The table is taken by value, so the caller's copy is
// unchanged.
std::string patched(std::string table, std::size_t offset, std::string_view hex) {
  return table.replace(offset, hex.size() / 2, fixture::bytes(hex));
}

struct BrokenCase {
  const char *name;
  std::string table;
  std::uint16_t glyphCount;
  std::string error;
};

std::vector<BrokenCase> brokenCases() {
  // Replaces the Top DICT, which starts at offset 15 as in threeGlyphs. Each DICT below opens with
  // 8B, the one-byte operand 0, so a fault in the next byte is reported at offset 16. 11 is the
  // CharStrings operator and 0C the first byte of a two-byte operator.
  auto topDict = [](const char *hex) {
    return fixture::cffTable({.glyphCount = 3, .rawTopDict = fixture::bytes(hex)});
  };
  // An INDEX is a 16-bit count, an offSize byte, count + 1 offsets of offSize bytes, and then the
  // data. "0001 01 01FF 61" holds count 1, offSize 1, offsets 1 and 255 and one data byte, so
  // offset 255 lies past the table.
  return {
      {"shorter than its header", threeGlyphs().substr(0, 3), 3,
       "header at offset 0 runs past the end of the table (3 bytes)"},
      {"the header of major version 2", patched(threeGlyphs(), 0, "02"), 3, "unsupported major version 2"},
      {"a header size below 4", patched(threeGlyphs(), 2, "03"), 3, "header size 3 is less than 4"},
      {"a header offSize of 5", patched(threeGlyphs(), 3, "05"), 3, "header offSize 5 is not 1 to 4"},
      {"a header size past the end", patched(threeGlyphs(), 2, "FF"), 3,
       "Name INDEX at offset 255 runs past the end of the table (54 bytes)"},

      {"an INDEX offSize of 0", threeGlyphs([](CffFields &f) { f.rawStringIndex = fixture::bytes("0001 00 0102 61"); }),
       3, "String INDEX offSize 0 is not 1 to 4"},
      {"an INDEX whose first offset is not 1",
       threeGlyphs([](CffFields &f) { f.rawStringIndex = fixture::bytes("0001 01 0203 61"); }), 3,
       "String INDEX offset 0 is 2, not 1"},
      {"decreasing INDEX offsets",
       threeGlyphs([](CffFields &f) { f.rawStringIndex = fixture::bytes("0002 01 010302 6161"); }), 3,
       "String INDEX offset 2 is 2, less than offset 1 (3)"},
      {"INDEX data past the end",
       threeGlyphs([](CffFields &f) { f.rawStringIndex = fixture::bytes("0001 01 01FF 61"); }), 3,
       "String INDEX offset 1 is 255, past the end of the table (50 bytes)"},
      {"INDEX offsets past the end", threeGlyphs([](CffFields &f) { f.rawStringIndex = fixture::bytes("FFFF 04"); }),
       3, "String INDEX at offset 27 runs past the end of the table (47 bytes)"},

      {"a font set of two fonts", threeGlyphs([](CffFields &f) { f.fontCount = 2; }), 3,
       "Top DICT INDEX holds 2 fonts, not 1"},
      {"no font", threeGlyphs([](CffFields &f) { f.fontCount = 0; }), 3, "Top DICT INDEX holds 0 fonts, not 1"},
      {"a DICT ending inside a five-byte integer", topDict("1D 0000"), 3,
       "Top DICT ends inside an operand at offset 15"},
      {"a DICT ending inside a two-byte integer", topDict("8B F7"), 3, "Top DICT ends inside an operand at offset 16"},
      {"a DICT ending inside a real", topDict("8B 1E1234"), 3, "Top DICT ends inside an operand at offset 16"},
      {"a DICT ending inside an operator", topDict("8B 0C"), 3, "Top DICT ends inside an operator at offset 16"},
      {"a DICT ending with an operand", topDict("8B 11 8B"), 3, "Top DICT ends with operands that no operator takes"},
      {"a reserved byte in a DICT", topDict("8B FF 11"), 3, "Top DICT has the reserved byte 255 at offset 16"},
      {"two CharStrings offsets", topDict("8B 8B 11"), 3, "Top DICT gives the CharStrings operator 2 operands, not 1"},
      {"a real CharStrings offset", topDict("1E1F 11"), 3,
       "Top DICT gives the CharStrings operator a real number, not an offset"},

      {"no CharStrings", threeGlyphs([](CffFields &f) { f.withCharStrings = false; }), 3,
       "Top DICT has no CharStrings offset"},
      {"a CharStrings offset past the end", threeGlyphs([](CffFields &f) { f.charStringsOffset = 5000; }), 3,
       "CharStrings offset 5000 past the end of the table (54 bytes)"},
      {"a CharStrings INDEX running past the end", threeGlyphs([](CffFields &f) { f.charStringsOffset = 53; }), 3,
       "CharStrings INDEX at offset 53 runs past the end of the table (54 bytes)"},
      {"fewer charstrings than glyphs", threeGlyphs(), 4, "CharStrings INDEX holds 3 glyphs where the font has 4"},
      {"more charstrings than glyphs", threeGlyphs(), 2, "CharStrings INDEX holds 3 glyphs where the font has 2"},

      {"a charset offset past the end", threeGlyphs([](CffFields &f) { f.charsetOffset = 5000; }), 3,
       "charset offset 5000 past the end of the table (54 bytes)"},
      {"a negative charset offset", threeGlyphs([](CffFields &f) { f.charsetOffset = -1; }), 3,
       "charset offset -1 is negative"},
      {"charset format 3", threeGlyphs([](CffFields &f) { f.charset = fixture::bytes("03 0001 0187"); }), 3,
       "unknown charset format 3"},
      {"a format 0 charset running past the end", threeGlyphs([](CffFields &f) {
         // A format 0 charset holds one SID per glyph after .notdef. Three glyphs need 1 + 2 * 2 =
         // 5 bytes from offset 49, but this one has 3, and the table ends at 52.
         f.charset = fixture::bytes("00 0001");
         f.charsetAtEnd = true;
       }),
       3, "charset at offset 49 runs past the end of the table (52 bytes)"},
      {"charset ranges running past the end", threeGlyphs([](CffFields &f) {
         // The range (1, 0) names one glyph, so with .notdef only two of the three glyphs are
         // named. The reader then looks for a second range at offset 53, the end of the 53-byte
         // table.
         f.charset = cffCharsetRanges(1, {{1, 0}});
         f.charsetAtEnd = true;
       }),
       3, "charset range at offset 53 runs past the end of the table (53 bytes)"},
      {"charset ranges naming more glyphs than there are",
       threeGlyphs([](CffFields &f) { f.charset = cffCharsetRanges(2, {{1, 0xFFFF}}); }), 3,
       "charset ranges name 65537 glyphs where the font has 3"},
      {"a predefined charset shorter than the font", fixture::cffTable({.glyphCount = 88, .predefinedCharset = 2}),
       88, "the predefined charset ExpertSubset names 87 glyphs where the font has 88"},
      {"a SID past the strings", threeGlyphs([](CffFields &f) { f.charset = cffCharset0({1, 392}); }), 3,
       "glyph 2 has SID 392, past the last SID 391"},
  };
}

// Splits text at newlines; a final newline adds no empty line.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

}  // namespace

// Builds each case's table and compares every name in order.
TEST(CffGlyphNames, NamesGlyphsByEveryFormOfCharset) {
  for (const NamingCase &c : namingCases())
    EXPECT_EQ(readNames(fixture::cffTable(c.fields), c.fields.glyphCount), c.names) << c.name;
}

TEST(CffGlyphNames, RefusesBrokenTablesNamingWhatIsWrong) {
  // The expected messages quote offsets and the size 54 of this table, so a change to the builder
  // shows up here first.
  ASSERT_EQ(threeGlyphs().size(), 54u);
  for (const BrokenCase &c : brokenCases()) {
    // Every message carries the 'CFF ' table prefix and ends with a period, which the case texts
    // leave out.
    EXPECT_EQ(fixture::errorText([&] { OpenType::readCffGlyphNames(fixture::block(c.table), c.glyphCount); }),
              "'CFF ' table: " + c.error + ".")
        << c.name;
  }
}

// fontTools writes the smallest charset for a glyph order; the script picks
// glyph orders that make it write every form, which the first line of each
// of its texts confirms.
TEST(CffGlyphNames, ReadsTheGlyphOrderOfTablesFontToolsWrites) {
  // Skips the test where fontTools cannot be run with the configured Python.
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  TempDirectory directory;
  // The script writes a .cff table and a .txt text for each kind into the directory.
  ProcessResult made = runProcess(directory.path(), {realfonts::python,
                                                     std::string(LIGREX_SOURCE_DIR) + "/tests/font/make_cff_fonts.py",
                                                     directory.path().string()});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  struct Case {
    std::string kind, charset;
  } cases[] = {{"custom", "format 0"},          {"ranges", "format 1"},       {"long-ranges", "format 2"},
               {"iso-adobe", "predefined 0"},   {"expert", "predefined 1"},   {"expert-subset", "predefined 2"},
               {"cid", "format 0"},             {"cid-ranges", "format 1"}};
  for (const Case &c : cases) {
    // The first line of each text names the charset form, and the rest is the glyph order, one
    // name per line.
    std::vector<std::string> text = lines(readFileBytes(directory.file(c.kind + ".txt")));
    ASSERT_FALSE(text.empty()) << c.kind;
    EXPECT_EQ(text[0], c.charset) << c.kind;
    std::vector<std::string> order(text.begin() + 1, text.end());
    // The count is taken before the CID marker is appended, since the marker is not a glyph.
    std::uint16_t count = std::uint16_t(order.size());
    if (c.kind.starts_with("cid")) order.push_back("(CID-keyed)");
    EXPECT_EQ(readNames(readFileBytes(directory.file(c.kind + ".cff")), count), order) << c.kind;
  }
}
