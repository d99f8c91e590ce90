// Writes the seed fonts of the font fuzzers into a directory: fonts of the
// project's own builder, plain and with composites, short and long loca,
// with and without the tables validators ask for, and a few deliberately
// broken ones. With a second directory, writes the seed tables of the
// layout reader there: the GSUB, GPOS and GDEF the compiler writes for rules
// of every kind, and tables built by hand of the formats and versions the
// compiler does not write. With a third, writes the seeds of the 'CFF '
// table reader there: a glyph count of two bytes and a table, one of each
// form of charset.
//
//     fuzz_seeds <font directory> [<layout table directory> [<CFF table directory>]]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FixedFont.h"
#include "FuzzWorkspace.h"
#include "assembly/GdefTable.h"
#include "assembly/LayoutTable.h"
#include "driver/Compiler.h"
#include "font/CffGlyphNames.h"
#include "opentype/DecodingFixture.h"
#include "sfnt/FontFile.h"
#include "support/CffBuilder.h"
#include "support/FontBuilder.h"

namespace {

using fixture::structure;
using fixture::to;
using fixture::to32;

void writeFile(const std::filesystem::path &path, const std::string &bytes) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

std::string bytesOf(const util::CountedPointer<OpenType::Block> &block) {
  return std::string(reinterpret_cast<const char *>(block->bytes()), block->size());
}

class SeedFont : public OpenType::FontFile {
 public:
  void warning(util::CountedPointer<OpenType::Exception>) override {}
};

// Rules of every kind the compiler writes, over glyphs of the fixed font.
const char *const rules = R"(
group @marks [glyph3 glyph4] mark ;
group @letters [glyph1 glyph2 glyph5] ;
lookup single { sub glyph1 -> glyph2 ; sub glyph5 -> glyph1 ; }
lookup multiple { sub glyph2 -> glyph1 glyph1 ; }
lookup alternate { sub glyph1 -> [glyph1 glyph2 glyph5] ; }
lookup ligature { sub glyph1 glyph2 -> glyph5 ; sub glyph1 glyph1 glyph1 -> glyph2 ; }
lookup kerning { pos @letters @letters -> ,,-20 ; }
lookup adjust { pos glyph1 -> 5,6,7,8 ; }
lookup chained { context (glyph5) glyph1 [glyph2 glyph5] (glyph1) ; sub 0 single ; sub 1 ligature ; }
lookup chainedKerning { context glyph1 glyph2 ; pos 0 kerning ; }
lookup marks { mark @marks <: 10, 20> ; base @letters @marks <: 300, 700> ; }
lookup ligatureMarks { mark glyph3 <0, 0> ; base glyph5 glyph3 <: 100, 100> <: 400, 100> ; }
lookup markMarks { mark glyph3 <: 0, 0> ; base mark glyph4 glyph3 <0, 500> ; }
feature liga liga { lookup single ; lookup multiple ; lookup alternate ; lookup ligature ; lookup chained ; }
feature kern kern { lookup kerning ; lookup adjust ; lookup chainedKerning ; }
feature mark mark { lookup marks ; lookup ligatureMarks ; }
feature mkmk mkmk { lookup markMarks ; }
script latn { feature liga ; feature kern ; feature mark ; feature mkmk ; }
)";

void writeCompiledTables(const std::filesystem::path &directory) {
  FuzzWorkspace &files = workspace();
  files.write("in.ttf", fixedFont());
  files.write("rules.ot", "#input \"" + files.file("in.ttf") + "\"\n#output \"" + files.file("out.ttf") + "\"\n" +
                              rules);
  std::string source = files.file("rules.ot");
  const char *arguments[] = {"Ligrex", source.c_str()};
  if (runCompiler(2, arguments) != 0) {
    std::fprintf(stderr, "fuzz_seeds: the rules of the seed tables do not compile\n");
    std::exit(1);
  }
  SeedFont font;
  font.readTables(files.file("out.ttf"));
  for (OpenType::Tag tag : {OpenType::Tag("GSUB"), OpenType::Tag("GPOS"), OpenType::Tag("GDEF")})
    writeFile(directory / ("compiled-" + tag.text().toStdString()), bytesOf(font.getTable(tag, true)->data()));
}

// Every seed table reads as what its name says, so that the fuzzer starts
// from tables the readers take in whole.
void checkSeeds(const std::filesystem::path &directory) {
  for (const auto &entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    std::ifstream file(entry.path(), std::ios::binary);
    auto table = fixture::block(std::string(std::istreambuf_iterator<char>(file), {}));
    try {
      if (name.find("GDEF") != std::string::npos)
        readGdefTable(table);
      else
        readLayoutTable(table, name.find("GSUB") != std::string::npos ? LayoutTable::GSUB : LayoutTable::GPOS);
    } catch (const OpenType::Exception &exception) {
      std::fprintf(stderr, "fuzz_seeds: %s: %s\n", name.c_str(), exception.message().toStdString().c_str());
      std::exit(1);
    }
  }
}

// Formats, versions and lookups the compiler does not write.
void writeHandBuiltTables(const std::filesystem::path &directory) {
  auto coverage = [] { return structure({"0001 0002 0005 0006"}); };
  auto classDef = [] { return structure({"0002 0002 0005 0005 0001 0006 0007 0002"}); };
  // GSUB 1.1 with a required feature and feature parameters; an Extension
  // lookup, contexts and chaining contexts of Formats 1 and 2, a reverse
  // chaining substitution, a mark filtering set.
  auto langSys = structure({"0000 0000 0001 0000"});
  auto scriptList = structure({"0001 6C61 746E", to(structure({to(langSys), "0001 5452 4B20", to(langSys)}))});
  auto featureList = structure({"0001 6C69 6761", to(structure({to(structure({"0000 0001"})), "0002 0000 0001"}))});
  auto ligature = structure({"0001", to(coverage()), "0002", to(structure({"0001", to(structure({"0009 0002 0006"}))})),
                             to(structure({"0001", to(structure({"000A 0003 0005 0006"}))}))});
  auto rule = [] { return structure({"0002 0001 0006 0000 0001"}); };
  auto chainedRule = [] { return structure({"0001 0004 0002 0006 0001 0007 0001 0000 0001"}); };
  auto context1 = structure({"0001", to(coverage()), "0002", to(structure({"0001", to(rule())})), "0000"});
  auto context2 = structure({"0002", to(coverage()), to(classDef()), "0003 0000", to(structure({"0001", to(rule())})),
                             to(structure({"0001", to(rule())}))});
  auto chain1 = structure({"0001", to(coverage()), "0002", to(structure({"0001", to(chainedRule())})),
                           to(structure({"0001", to(chainedRule())}))});
  auto chain2 = structure({"0002", to(coverage()), to(classDef()), to(classDef()), to(classDef()), "0002 0000",
                           to(structure({"0002", to(chainedRule()), to(chainedRule())}))});
  auto reverse = structure({"0001", to(coverage()), "0001", to(coverage()), "0001", to(coverage()), "0002 0009 000A"});
  auto lookupList = structure({
      "0005",
      to(structure({"0007 0000 0002", to(structure({"0001 0004", to32(ligature)})),
                    to(structure({"0001 0004", to32(ligature)}))})),
      to(structure({"0005 0000 0002", to(context1), to(context2)})),
      to(structure({"0006 0000 0002", to(chain1), to(chain2)})),
      to(structure({"0008 0000 0001", to(reverse)})),
      to(structure({"0001 0018 0001", to(structure({"0001", to(coverage()), "0001"})), "0000"})),
  });
  auto header = structure({"0001 0001", to(scriptList), to(featureList), to(lookupList), "0000 0000"});
  writeFile(directory / "hand-built-GSUB", bytesOf(fixture::laidOut(header)));

  // GPOS: an Extension lookup of PairPos Format 2, cursive attachment with
  // anchors of every format, ligature marks.
  auto pairs = structure({"0002", to(coverage()), "0005 0004", to(classDef()), to(classDef()), "0002 0003",
                          "0001 0002 0003  0000 0000 0000  0004 0005 0006  0007 0008 0009  0000 0000 0000  000A 000B "
                          "000C"});
  auto cursive = structure({"0001", to(coverage()), "0002", to(structure({"0001 0001 0002"})),
                            to(structure({"0002 0003 0004 0001"})), to(structure({"0003 0005 0006 0000 0000"})),
                            "0000"});
  auto markLigature = structure({"0001", to(coverage()), to(coverage()), "0001",
                                 to(structure({"0002 0000", to(structure({"0001 0000 0000"})), "0000 0000"})),
                                 to(structure({"0002", to(structure({"0002", to(structure({"0001 000A 0014"})), "0000"})),
                                               to(structure({"0001 0000"}))}))});
  auto positioning = structure({
      "0003",
      to(structure({"0009 0000 0001", to(structure({"0001 0002", to32(pairs)}))})),
      to(structure({"0003 0008 0001", to(cursive)})),
      to(structure({"0005 0000 0001", to(markLigature)})),
  });
  writeFile(directory / "hand-built-GPOS",
            bytesOf(fixture::laidOut(structure({"0001 0000", to(scriptList), to(featureList), to(positioning)}))));

  // GDEF 1.2 with mark glyph sets, and 1.3.
  auto markGlyphSets = structure({"0001 0002", to32(coverage()), to32(structure({"0001 0001 0007"}))});
  writeFile(directory / "hand-built-GDEF-1.2",
            bytesOf(fixture::laidOut(structure({"0001 0002", to(classDef()), "0000 0000", to(classDef()),
                                                to(markGlyphSets)}))));
  // GDEF with a LigCaretList of every CaretValue format.
  auto ligCaretList = structure(
      {to(structure({"0001 0002 0004 0005"})), "0002",
       to(structure({"0002", to(structure({"0001 0064"})), to(structure({"0002 0007"}))})),
       to(structure({"0001", to(structure({"0003 00C8", to(structure({"000C 000C 0001 1000"}))}))}))});
  writeFile(directory / "hand-built-GDEF-carets",
            bytesOf(fixture::laidOut(structure({"0001 0000", to(classDef()), "0000", to(ligCaretList), "0000"}))));
  writeFile(directory / "hand-built-GDEF-1.3",
            bytesOf(fixture::laidOut(structure({"0001 0003", to(classDef()), "0000 0000 0000", to(markGlyphSets),
                                                to32(structure({"0001 0000"}))}))));
}

// Name-keyed and CID-keyed tables with charsets of every format and
// predefined ones, each checked to name its glyphs.
void writeCffTables(const std::filesystem::path &directory) {
  using fixture::cffCharset0;
  using fixture::cffCharsetRanges;
  const std::pair<const char *, fixture::CffFields> seeds[] = {
      {"format-0", {.glyphCount = 5, .strings = {"a.alt", "f_i"}, .charset = cffCharset0({66, 391, 392, 109})}},
      {"format-1", {.glyphCount = 6, .strings = {"s0", "s1"}, .charset = cffCharsetRanges(1, {{1, 2}, {391, 1}})}},
      {"format-2", {.glyphCount = 300, .charset = cffCharsetRanges(2, {{1, 298}})}},
      {"expert", {.glyphCount = 20, .predefinedCharset = 1}},
      {"cid-keyed", {.glyphCount = 4, .charset = cffCharsetRanges(2, {{7, 0}, {10000, 1}}), .cidKeyed = true}},
      {"operands", {.glyphCount = 2,
                    .charset = cffCharset0({2}),
                    .topDict = fixture::bytes("1C8000 1D7FFFFFFF 20 F6 F700 FAFF FB00 FEFF 05 1E1F 1EE2A25F 0C02")}},
  };
  for (const auto &[name, fields] : seeds) {
    std::string table = fixture::cffTable(fields);
    try {
      OpenType::readCffGlyphNames(fixture::block(table), fields.glyphCount);
    } catch (const OpenType::Exception &exception) {
      std::fprintf(stderr, "fuzz_seeds: %s: %s\n", name, exception.message().toStdString().c_str());
      std::exit(1);
    }
    std::string count{char(fields.glyphCount >> 8), char(fields.glyphCount & 0xFF)};
    writeFile(directory / name, count + table);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: fuzz_seeds <font directory> [<layout table directory> [<CFF table directory>]]\n");
    return 2;
  }
  std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);
  auto write = [&](const char *name, const std::string &bytes) {
    std::FILE *file = std::fopen((directory / name).c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
      std::perror(name);
      std::exit(1);
    }
  };

  write("fixed.ttf", fixedFont());
  for (int count : {1, 3, 6}) {
    std::string suffix = std::to_string(count) + ".ttf";
    write(("triangles-" + suffix).c_str(), fixture::trueTypeFont(fixture::triangleGlyphs(count)).build());
    write(("sanitizable-" + suffix).c_str(), fixture::sanitizableFont(fixture::triangleGlyphs(count)).build());
  }
  // A glyph of many points.
  std::vector<fixture::FixtureGlyph> large = fixture::triangleGlyphs(6);
  large[5].glyf = fixture::simpleGlyph({std::vector<fixture::Point>(12000, fixture::Point{1, 1})});
  write("many-points.ttf", fixture::trueTypeFont(large).build());
  // Glyphs without outline only.
  std::vector<fixture::FixtureGlyph> empty = fixture::triangleGlyphs(4);
  for (auto &glyph : empty) glyph.glyf.clear();
  write("no-outlines.ttf", fixture::sanitizableFont(empty).build());
  // Broken: a table past the end, tables out of order, unaligned data.
  std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(5);
  write("glyf-past-end.ttf", fixture::trueTypeFont(glyphs).length("glyf", 0xFFFF).build());
  write("unsorted.ttf", fixture::trueTypeFont(glyphs).build());
  write("unaligned.ttf", fixture::trueTypeFont(glyphs).unaligned().build());
  write("sorted.ttf", fixture::sanitizableFont(glyphs).sortTables().build());
  // CFF outlines, of glyphs named as the triangles are.
  write("cff.otf", fixture::cffFont(fixture::cffTable({.glyphCount = 6,
                                                      .strings = {"glyph1", "glyph2", "glyph3", "glyph4", "glyph5"},
                                                      .charset = fixture::cffCharset0({391, 392, 393, 394, 395})}),
                                    6)
                       .build());

  if (argc >= 3) {
    std::filesystem::path layout = argv[2];
    std::filesystem::create_directories(layout);
    writeCompiledTables(layout);
    writeHandBuiltTables(layout);
    checkSeeds(layout);
  }
  if (argc == 4) {
    std::filesystem::path cff = argv[3];
    std::filesystem::create_directories(cff);
    writeCffTables(cff);
  }
  return 0;
}
