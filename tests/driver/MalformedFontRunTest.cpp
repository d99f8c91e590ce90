// Whole runs over broken fonts: a font that cannot be read ends the run with
// "Error: " and status 255, writes nothing and leaves an existing output
// file as it was; a font that can be read is written so that a validator
// that accepted it accepts the output too.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "font/GlyphFixture.h"
#include "support/FontBuilder.h"
#include "support/Process.h"
#include "support/RequiredTools.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"

namespace {

using fixture::ByteWriter;
using fixture::FixtureGlyph;

// Rules that decode glyph 1 and give it a contour point, so that the run
// reads, changes and writes glyphs, not only the tables around them.
const std::string rules =
    "group @marks [glyph2] mark ;\n"
    "lookup attach { mark glyph2 <: 0, 0> ; base glyph1 glyph2 <: 10, 700> ; }\n"
    "feature mark mark { lookup attach ; }\nscript latn { feature mark ; }\n";
const std::string untouched = "an earlier output";

struct CompiledRun {
  ProcessResult result;
  bool outputUntouched;
};

// Compiles the rules over the font's bytes, with an earlier out.ttf in place.
CompiledRun compile(const TempDirectory &directory, const std::string &font) {
  writeFileBytes(directory.file("in.ttf").string(), font);
  writeFileBytes(directory.file("out.ttf").string(), untouched);
  directory.write("s.ot", "#input \"in.ttf\"\n#output \"out.ttf\"\n" + rules);
  ProcessResult result = runLigrex(directory.path(), {"s.ot"});
  return {result, readFileBytes(directory.file("out.ttf").string()) == untouched};
}

std::string lastLine(const std::string &text) {
  std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

void expectRefused(const CompiledRun &run, const std::string &what) {
  EXPECT_EQ(run.result.exitStatus, 255) << what << "\n" << run.result.standardOutput;
  EXPECT_EQ(lastLine(run.result.standardOutput).substr(0, 7), "Error: ") << what << "\n"
                                                                          << run.result.standardOutput;
  EXPECT_TRUE(run.outputUntouched) << what;
}

std::vector<FixtureGlyph> glyphs(int count) { return fixture::triangleGlyphs(count); }

// A composite of one component, placed by byte offsets.
std::string componentOf(std::uint16_t glyph) {
  return fixture::compositeGlyph(fixture::hex(ByteWriter().u16(2).u16(glyph).u16(0).bytes()));
}

struct BrokenFont {
  const char *name;
  std::string (*bytes)();
};

void PrintTo(const BrokenFont &font, std::ostream *os) { *os << font.name; }

// The table directory entry of the tag in a font the builder made: where
// its offset and length fields are.
std::size_t directoryEntry(const std::string &font, const char *tag) {
  std::size_t count = std::size_t(std::uint8_t(font[4])) << 8 | std::uint8_t(font[5]);
  for (std::size_t entry = 12; entry < 12 + 16 * count; entry += 16)
    if (font.compare(entry, 4, tag) == 0) return entry;
  return std::string::npos;
}
std::string withField(std::string font, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) font[at + std::size_t(i)] = char(value >> (24 - 8 * i));
  return font;
}

const std::string valid = fixture::sanitizableFont(glyphs(4)).build();

class BrokenFonts : public testing::TestWithParam<BrokenFont> {};

TEST_P(BrokenFonts, EndTheRunWithAnErrorAndWriteNothing) {
  TempDirectory directory;
  expectRefused(compile(directory, GetParam().bytes()), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFonts,
    testing::Values(
        // Directories.
        BrokenFont{"NoBytes", [] { return std::string(); }},
        BrokenFont{"HeaderOnly", [] { return valid.substr(0, 12); }},
        BrokenFont{"MoreTablesThanTheFileHolds",
                   [] { return ByteWriter().u32(0x00010000).u16(0xFFFF).zeros(6).bytes() + valid.substr(12, 64); }},
        BrokenFont{"TableBeyondTheEnd",
                   [] { return withField(valid, directoryEntry(valid, "glyf") + 8, 0x7FFFFFF0); }},
        BrokenFont{"TableLengthWrappingAround",
                   [] { return withField(valid, directoryEntry(valid, "hmtx") + 12, 0xFFFFFFF0); }},
        BrokenFont{"TableOverlappingTheDirectory",
                   [] { return withField(valid, directoryEntry(valid, "maxp") + 8, 16); }},
        BrokenFont{"TagListedTwice",
                   [] {
                     std::string font = valid;
                     font.replace(directoryEntry(font, "name"), 4, "loca");
                     return font;
                   }},
        // Truncations.
        BrokenFont{"CutInTheDirectory", [] { return valid.substr(0, 40); }},
        BrokenFont{"CutInTheTables", [] { return valid.substr(0, valid.size() / 2); }},
        BrokenFont{"LastByteMissing", [] { return valid.substr(0, valid.size() - 1); }},
        // Composites.
        BrokenFont{"CompositeOfItself",
                   [] {
                     auto font = glyphs(4);
                     font[1].glyf = componentOf(1);
                     return fixture::sanitizableFont(font).build();
                   }},
        BrokenFont{"TwoCompositesOfEachOther",
                   [] {
                     auto font = glyphs(4);
                     font[1].glyf = componentOf(3);
                     font[3].glyf = componentOf(1);
                     return fixture::sanitizableFont(font).build();
                   }},
        BrokenFont{"CompositeChainTooDeep",
                   [] {
                     auto font = glyphs(70);
                     font[1].glyf = componentOf(3);
                     for (std::uint16_t id = 3; id < 68; ++id) font[id].glyf = componentOf(std::uint16_t(id + 1));
                     return fixture::sanitizableFont(font).build();
                   }},
        BrokenFont{"CompositesUsingTheNextTwiceAtEveryLevel",
                   [] {
                     // 2^60 steps to walk glyph 1, down to glyph 2, which has no outline.
                     auto font = glyphs(64);
                     font[2].glyf.clear();
                     font[1].glyf = fixture::compositeGlyph(fixture::hex(
                         ByteWriter().u16(0x22).u16(3).u16(0).u16(2).u16(3).u16(0).bytes()));
                     for (std::uint16_t id = 3; id < 62; ++id) {
                       std::uint16_t next = id + 1 < 62 ? std::uint16_t(id + 1) : std::uint16_t(2);
                       font[id].glyf = fixture::compositeGlyph(fixture::hex(
                           ByteWriter().u16(0x22).u16(next).u16(0).u16(2).u16(next).u16(0).bytes()));
                     }
                     return fixture::sanitizableFont(font).build();
                   }},
        BrokenFont{"ComponentBeyondTheGlyphs",
                   [] {
                     auto font = glyphs(4);
                     font[1].glyf = componentOf(400);
                     return fixture::sanitizableFont(font).build();
                   }},
        // loca.
        BrokenFont{"LocaGoingBackwards",
                   [] {
                     auto font = glyphs(4);
                     return fixture::sanitizableFont(font)
                         .set("loca", fixture::locaTable({0, 40, 20, 60, 80}, false))
                         .build();
                   }},
        BrokenFont{"LocaBeyondTheGlyphData",
                   [] {
                     auto font = glyphs(4);
                     return fixture::sanitizableFont(font)
                         .set("loca", fixture::locaTable({0, 20, 40, 60, 60000}, false))
                         .build();
                   }},
        BrokenFont{"LocaTooShort",
                   [] {
                     auto font = glyphs(4);
                     return fixture::sanitizableFont(font).set("loca", fixture::locaTable({0, 20}, false)).build();
                   }}),
    [](const testing::TestParamInfo<BrokenFont> &info) { return info.param.name; });

// Bytes changed at random in each table in turn: a font that can still be
// read compiles, and when the validator accepted it, it accepts the output;
// one that cannot ends the run with an error and writes nothing.
TEST(BrokenFonts, BytesChangedInAnyTableNeverGiveAFontTheValidatorRejects) {
  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  TempDirectory directory;
  std::mt19937 random(20261216);
  std::size_t count = std::size_t(std::uint8_t(valid[4])) << 8 | std::uint8_t(valid[5]);
  int refused = 0, written = 0;
  for (std::size_t entry = 12; entry < 12 + 16 * count; entry += 16) {
    std::string tag = valid.substr(entry, 4);
    auto field = [&](std::size_t at) {
      return std::uint32_t(std::uint8_t(valid[at])) << 24 | std::uint32_t(std::uint8_t(valid[at + 1])) << 16 |
             std::uint32_t(std::uint8_t(valid[at + 2])) << 8 | std::uint8_t(valid[at + 3]);
    };
    std::uint32_t offset = field(entry + 8), length = field(entry + 12);
    for (int round = 0; round < 12 && length > 0; ++round) {
      std::string font = valid;
      for (int changes = 1 + int(random() % 4); changes > 0; --changes)
        font[offset + random() % length] = char(random() & 0xFF);
      std::string what = "'" + tag + "' round " + std::to_string(round);
      CompiledRun run = compile(directory, font);
      if (run.result.exitStatus != 0) {
        // A glyph renamed by a change in post makes errors in the source,
        // counted by the status.
        EXPECT_TRUE(run.result.exitStatus == 255 || run.result.standardOutput.find("not found") != std::string::npos)
            << what << "\n" << run.result.standardOutput;
        if (run.result.exitStatus == 255) {
          EXPECT_EQ(lastLine(run.result.standardOutput).substr(0, 7), "Error: ") << what;
        }
        EXPECT_TRUE(run.outputUntouched) << what;
        ++refused;
        continue;
      }
      ++written;
      EXPECT_FALSE(run.outputUntouched) << what;
      bool inputAccepted = runProcess(directory.path(), {"ots-sanitize", "in.ttf"}).exitStatus == 0;
      ProcessResult output = runProcess(directory.path(), {"ots-sanitize", "out.ttf"});
      if (inputAccepted) {
        EXPECT_EQ(output.exitStatus, 0) << what << "\n" << output.standardOutput << output.standardError;
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(written, 0);
}

}  // namespace
