// Names made up for the glyphs that post leaves unnamed, on fixture fonts:
// what the compiler finds each glyph by, and the glyph order fontTools gives
// the same font.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GlyphFixture.h"
#include "font/GlyphNames.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"

using fixture::ByteWriter;
using fixture::errorText;
using fixture::GlyphFontFile;

namespace {

struct Subtable {
  std::uint16_t platform, encoding;
  std::string bytes;
};

std::string cmapTable(const std::vector<Subtable> &subtables) {
  ByteWriter header;
  header.u16(0).u16(std::uint16_t(subtables.size()));
  std::string data;
  for (const Subtable &subtable : subtables) {
    header.u16(subtable.platform).u16(subtable.encoding).u32(std::uint32_t(4 + 8 * subtables.size() + data.size()));
    data += subtable.bytes;
  }
  return header.bytes() + data;
}

// A segment maps its characters to consecutive glyphs from the first one, or,
// when it lists glyphs, through the glyph index array: each character to its
// glyph there plus the first one (0 staying 0).
struct Segment {
  std::uint16_t start, end, first;
  std::vector<std::uint16_t> glyphs = {};
};

// Format 4 with the segments as given: a well-formed table ends with the one
// of U+FFFF.
std::string format4(const std::vector<Segment> &segments) {
  std::uint16_t count = std::uint16_t(segments.size());
  ByteWriter ends, starts, deltas, rangeOffsets, glyphArray;
  for (std::uint16_t i = 0; i < count; ++i) {
    const Segment &segment = segments[i];
    ends.u16(segment.end);
    starts.u16(segment.start);
    deltas.u16(segment.glyphs.empty() ? std::uint16_t(segment.first - segment.start) : segment.first);
    // From the segment's own field to its first entry in the array.
    rangeOffsets.u16(segment.glyphs.empty() ? 0 : std::uint16_t(2 * (count - i) + glyphArray.bytes().size()));
    for (std::uint16_t glyph : segment.glyphs) glyphArray.u16(glyph);
  }
  ByteWriter table;
  table.u16(4).u16(std::uint16_t(16 + 8 * count + glyphArray.bytes().size())).u16(0);
  table.u16(std::uint16_t(2 * count)).u16(0).u16(0).u16(0);
  table.raw(ends.bytes()).u16(0).raw(starts.bytes()).raw(deltas.bytes()).raw(rangeOffsets.bytes());
  return table.raw(glyphArray.bytes()).bytes();
}

struct Group {
  std::uint32_t start, end, glyph;
};

// Format 12, or 13 where every character of a group maps to its glyph.
std::string groupFormat(std::uint16_t format, const std::vector<Group> &groups) {
  ByteWriter table;
  table.u16(format).u16(0).u32(std::uint32_t(16 + 12 * groups.size())).u32(0).u32(std::uint32_t(groups.size()));
  for (const Group &group : groups) table.u32(group.start).u32(group.end).u32(group.glyph);
  return table.bytes();
}

std::string format6(std::uint16_t firstCode, const std::vector<std::uint16_t> &glyphs) {
  ByteWriter table;
  table.u16(6).u16(std::uint16_t(10 + 2 * glyphs.size())).u16(0).u16(firstCode).u16(std::uint16_t(glyphs.size()));
  for (std::uint16_t glyph : glyphs) table.u16(glyph);
  return table.bytes();
}

// Format 0 mapping byte 0x41 to glyph 1.
std::string format0() {
  ByteWriter table;
  table.u16(0).u16(262).u16(0);
  for (int byte = 0; byte < 256; ++byte) table.u8(byte == 0x41 ? 1 : 0);
  return table.bytes();
}

// Format 2 mapping the single bytes 0x41 and 0x42 to glyphs 1 and 2, and the
// two bytes 0x81 0x40 to glyph 2 + 1.
std::string format2() {
  ByteWriter table;
  table.u16(2).u16(540).u16(0);
  for (int byte = 0; byte < 256; ++byte) table.u16(byte == 0x81 ? 8 : 0);
  // firstCode, entryCount, idDelta, idRangeOffset (from the field itself)
  table.u16(0x41).u16(2).i16(0).u16(10);
  table.u16(0x40).u16(1).i16(1).u16(6);
  table.u16(1).u16(2).u16(2);
  return table.bytes();
}

// A font of count glyphs with a post table of version 3.0 and the cmap, if
// any.
fixture::FontBuilder unnamedFont(int count, const std::vector<Subtable> &cmap) {
  fixture::FontBuilder font = fixture::trueTypeFont(fixture::triangleGlyphs(count));
  font.set("post", fixture::postHeader({.version = 0x00030000}));
  if (!cmap.empty()) font.add("cmap", cmapTable(cmap));
  return font.sortTables();
}

struct NamingCase {
  const char *name;
  fixture::FontBuilder font;
  std::vector<std::string> names;
};

std::vector<NamingCase> namingCases() {
  return {
      {"the lowest character of any Unicode subtable, by its standard name or its code",
       unnamedFont(7, {{3, 1, format4({{0x41, 0x41, 1}, {0x391, 0x391, 1}, {0x411, 0x411, 2}, {0xFB01, 0xFB01, 3},
                                       {0xFFFF, 0xFFFF, 0}})},
                       {3, 10, groupFormat(12, {{0x20, 0x20, 0}, {0x410, 0x410, 2}, {0x1F600, 0x1F600, 4}})},
                       {0, 3, format6(0x30, {6, 0})}}),
       {".notdef", "A", "uni0410", "uniFB01", "u1F600", "glyph00005", "zero"}},
      {"a name taken by a glyph of lower id gets .alt1, .alt2, ...",
       unnamedFont(6, {{3, 1, format4({{0x41, 0x41, 3}, {0xFFFF, 0xFFFF, 0}})},
                       {0, 4, groupFormat(12, {{0x41, 0x42, 1}})},
                       {0, 3, format6(0x41, {5})}}),
       {".notdef", "A", "B", "A.alt1", "glyph00004", "A.alt2"}},
      {"only Unicode subtables count, and of two mappings of a character the later one",
       unnamedFont(9, {{1, 0, format0()},
                       {3, 0, format4({{0xF041, 0xF041, 2}, {0xFFFF, 0xFFFF, 0}})},
                       // The last segment, here not U+FFFF's, is left out.
                       {3, 1, format4({{0x61, 0x62, 3}, {0x62, 0x62, 5}, {0x30, 0x31, 1, {6, 0}}, {0x63, 0x63, 6}})},
                       {0, 5, ByteWriter().u16(14).u32(10).u32(0).bytes()},
                       {0, 6, groupFormat(13, {{0x105, 0x106, 8}, {0x100, 0x101, 8}})}}),
       {".notdef", "glyph00001", "uniF041", "a", "glyph00004", "b", "glyph00006", "zero", "Amacron"}},
      {"characters of one and of two bytes", unnamedFont(4, {{0, 3, format2()}}),
       {".notdef", "A", "B", "uni8140"}},
      {"without a cmap", unnamedFont(3, {}), {".notdef", "glyph00001", "glyph00002"}},
  };
}

std::vector<std::string> namesOf(OpenType::Font &font) {
  std::vector<std::string> names;
  for (std::uint16_t id = 0; id < font.glyphCount(); ++id) names.push_back(font.glyph(id)->name().toStdString());
  return names;
}

// The glyph order fontTools reads from a font file.
std::vector<std::string> fontToolsOrder(const std::string &path) {
  ProcessResult result = runProcess(std::filesystem::path(path).parent_path(),
                                    {realfonts::python, "-c",
                                     "import sys\nfrom fontTools.ttLib import TTFont\n"
                                     "print('\\n'.join(TTFont(sys.argv[1]).getGlyphOrder()))",
                                     path});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  std::vector<std::string> names;
  std::istringstream lines(result.standardOutput);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

}  // namespace

TEST(GlyphNames, VersionThreeNamesGlyphsFromTheCmapAsFontToolsDoes) {
  std::vector<NamingCase> cases = namingCases();
  for (const NamingCase &c : cases) {
    GlyphFontFile file(c.font);
    EXPECT_EQ(namesOf(file.font), c.names) << c.name;
    for (std::size_t id = 0; id < c.names.size(); ++id)
      EXPECT_EQ(file.font.glyphId(c.names[id], false), id) << c.name << ": " << c.names[id];
    EXPECT_TRUE(file.font.warnings.empty()) << c.name;
  }
  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools");
  for (const NamingCase &c : cases) {
    TempDirectory directory;
    c.font.write(directory.file("in.ttf").string());
    EXPECT_EQ(fontToolsOrder(directory.file("in.ttf").string()), c.names) << c.name;
  }
}

TEST(GlyphNames, CharactersNameGlyphsByStandardNameOrCode) {
  struct Case {
    char32_t codePoint;
    const char *name;
  } cases[] = {{0x20, "space"},    {0x41, "A"},       {0x2126, "Omega"},     {0x3A9, "uni03A9"},
               {0x266B, "musicalnotedbl"}, {0x0, "uni0000"}, {0xFFFF, "uniFFFF"}, {0x10000, "u10000"},
               {0x10FFFF, "u10FFFF"}};
  for (auto [codePoint, name] : cases) EXPECT_EQ(OpenType::codePointGlyphName(codePoint), name) << name;
}

// A version 2.0 table that gives a glyph no name, past its list or by an
// empty string: the glyph is named by its id, as fontTools names it, and the
// table is written with an empty name for it, as before.
TEST(GlyphNames, VersionTwoNamesAGlyphWithoutANameByItsIdAndWritesNoName) {
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(4);
  std::string post = fixture::postTable({0, 258, 259}, {"a", ""});
  GlyphFontFile file(fixture::trueTypeFont(glyphs).set("post", post));
  std::vector<std::string> names{".notdef", "a", "glyph00002", "glyph00003"};
  EXPECT_EQ(namesOf(file.font), names);
  EXPECT_EQ(file.font.glyphId("glyph00003", true), 3);
  EXPECT_EQ(file.font.warnings, std::vector<std::string>{file.context() +
                                                         ", extracting glyph data: No postscript name found for glyph 3."});
  std::string written = file.path("out.ttf");
  file.font.writeFile(written.c_str());
  fixture::TestFontFile read;
  read.readTables(written.c_str());
  EXPECT_EQ(fixture::hex(read.getTable("post", true)->data()),
            fixture::hex(fixture::postTable({0, 68, 258, 258}, {""})));

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools");
  EXPECT_EQ(fontToolsOrder(file.path("in.ttf")), names);
}

TEST(GlyphNames, RefusesACmapThatMapsOutsideItsArrayOrTooMuch) {
  struct Case {
    const char *name;
    Subtable subtable;
    std::string error;
  } cases[] = {
      {"past the glyph index array", {3, 1, format4({{0x41, 0x42, 0, {1}}, {0xFFFF, 0xFFFF, 0}})},
       "subtable 0: Segment 0 reaches outside the glyph index array."},
      {"every 32-bit character", {3, 10, groupFormat(13, {{0, 0xFFFFFFFF, 1}})},
       "subtable 0: The Unicode subtables map more than 4456448 characters."},
  };
  for (const Case &c : cases) {
    GlyphFontFile file(unnamedFont(3, {c.subtable}));
    EXPECT_EQ(errorText([&] { file.font.glyph(0); }),
              file.context() + ", extracting glyph data, naming glyphs by the 'cmap' table, " + c.error)
        << c.name;
  }
}
