#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "font/OutlineSegment.h"
#include "support/RealFonts.h"

using fixture::bytes;
using fixture::compositeGlyph;
using fixture::GlyphFontFile;
using OpenType::ContourList;
using OpenType::GlyphId;

namespace {

// A record in exactly the form a glyph object writes it (8-bit deltas,
// repeated flags), so that the font can copy it as read.
std::string canonicalGlyph(const std::vector<OpenType::Contour> &contours,
                           std::string_view instructions = "0000") {
  OpenType::SimpleGlyph glyph(nullptr, "", {}, ContourList(contours));
  std::string written = bytes(fixture::encoded(glyph));
  std::size_t endPoints = 10 + 2 * contours.size();
  return written.substr(0, endPoints) + bytes(instructions) + written.substr(endPoints + 2);
}

const OpenType::Contour square{{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}};
// Reaches below its end points: its box depends on the curve, not the points.
const OpenType::Contour bowl{{-3, 10, true}, {50, -91, false}, {103, 10, true}, {52, 60, false}};

// Writes the font twice from the same file: once asking for no glyph before
// writing (records written as read where they can be), once after turning
// every glyph into an object. Before writing, `change` runs on both fonts.
// Returns both files, or the errors the writes ended with (their folder
// left out).
std::pair<std::string, std::string> writeBothWays(
    const std::vector<std::string> &records,
    const std::function<void(fixture::TestFont &)> &change = {}) {
  std::string written[2];
  for (int objects = 0; objects < 2; ++objects) {
    GlyphFontFile file = GlyphFontFile::withRecords(records);
    file.font.glyphId("g0", false);
    if (objects)
      for (GlyphId id = 0; id < file.font.glyphCount(); ++id) file.font.glyph(id);
    if (change) change(file.font);
    std::string path = file.path("out.ttf");
    std::string error = fixture::errorText([&] { file.font.writeFile(path.c_str()); });
    if (error != "(no exception)") {
      std::string folder = file.path("");
      for (std::size_t at; (at = error.find(folder)) != std::string::npos;)
        error.replace(at, folder.size(), "");
      written[objects] = "error: " + error;
    } else {
      written[objects] = fixture::hex(readFileBytes(path));
    }
  }
  return {written[0], written[1]};
}

}  // namespace

// A glyph that was never asked for is written from its record when that is
// already in the written form; the file must be the same as when every glyph
// goes through its object.
TEST(GlyphRecords, FontsAreWrittenAsTheirGlyphObjectsWouldWriteThem) {
  std::string canonicalSquare = canonicalGlyph({square}, "0002 B001");
  std::string canonicalBowl = canonicalGlyph({bowl, square});
  struct Case {
    const char *name;
    std::vector<std::string> records;
  } cases[] = {
      {"records in the written form, with instructions and curves",
       {canonicalSquare, canonicalBowl, ""}},
      {"16-bit deltas that fit a byte",
       {fixture::squareGlyph(), bytes("0001 0000 0000 0000 0000 0000 0000 01 0005 FFFB")}},
      {"a zero delta written as a byte", {bytes("0001 0000 0000 0000 0000 0000 0000 33 00 35 00")}},
      {"a single flag with a repeat count of 0", {bytes("0001 0000 0000 0000 0000 0000 0000 39 00")}},
      {"equal flags not written as a run", {bytes("0001 0000 0000 0000 0000 0001 0000 31 31")}},
      {"a run of equal flags cut short of 256",
       {bytes("0001 0000 0000 0000 0000 0100 0000 39 FE 39 01")}},
      {"the overlap flag", {bytes("0001 0000 0000 0000 0000 0000 0000 71")}},
      {"deltas that wrap around 16 bits",
       {bytes("0001 0000 0000 0000 0000  0001  0000  29 01  8000 FFFF")}},
      {"composites by offset, nested, with an empty component",
       {canonicalBowl, "", compositeGlyph("0022 0000 05 FB  0002 0001 00 00"),
        compositeGlyph("0002 0002 0A 0A"), compositeGlyph("0003 0002 FF00 0100")}},
      {"curves moved across zero keep their truncation",
       {canonicalGlyph({{{0, 0, true}, {1, 3, false}, {2, 0, true}}}),
        compositeGlyph("0002 0000 FD FD"), compositeGlyph("0002 0000 FE FE")}},
      {"a composite written with words for byte offsets",
       {canonicalSquare, compositeGlyph("0003 0000 0001 0001")}},
      {"a scaled and a matched component",
       {canonicalSquare, compositeGlyph("002A 0000 0A 0A 2000  0000 0000 02 00")}},
      {"instructions after the last component",
       {canonicalSquare, compositeGlyph("0102 0000 0A 0A 0002 B001")}},
      {"a component moved out of the 16-bit range",
       {canonicalGlyph({{{32000, 0, true}, {32700, 100, true}, {32000, 100, true}}}),
        compositeGlyph("0003 0000 0100 0000")}},
      {"a composite of a glyph beyond the last one", {compositeGlyph("0002 0009 00 00")}},
      {"a composite that refers to itself",
       {canonicalSquare, compositeGlyph("0022 0000 00 00  0002 0001 00 00")}},
  };
  for (const Case &c : cases) {
    auto [fromRecords, fromObjects] = writeBothWays(c.records);
    EXPECT_EQ(fromRecords, fromObjects) << c.name;
  }
}

// A glyph asked for may be changed, and so may every composite built from it.
TEST(GlyphRecords, ChangedGlyphsAndTheirCompositesAreWrittenFromTheirObjects) {
  std::vector<std::string> records{canonicalGlyph({square}), canonicalGlyph({bowl}),
                                   compositeGlyph("0002 0000 05 05"),
                                   compositeGlyph("0002 0002 05 05")};
  auto [fromRecords, fromObjects] = writeBothWays(records, [](fixture::TestFont &font) {
    auto glyph = font.glyph(0).dynamicCast<OpenType::SimpleGlyph>();
    glyph->setContours(ContourList({bowl, square}));
    glyph->setMetrics({700, -3});
  });
  EXPECT_EQ(fromRecords, fromObjects);
}

// Measuring a record decodes the points only when a curve may reach beyond
// the ends of the segments; on random outlines, small and near the 16-bit
// limits, its box, point range and form must be those of the full decoding.
TEST(GlyphRecords, MeasuringFindsTheBoxOfTheDecodedPoints) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    int spread = round % 2 ? 40 : 32767;
    std::uniform_int_distribution<int> coordinate(-spread, spread);
    std::vector<OpenType::Contour> contours(1 + round % 3);
    for (OpenType::Contour &contour : contours) {
      contour.resize(1 + random() % 7);
      for (OpenType::GlyphPoint &point : contour)
        point = {std::int16_t(coordinate(random)), std::int16_t(coordinate(random)),
                 random() % 3 == 0};
    }
    std::string record = canonicalGlyph(contours);
    auto block = util::makeCounted<OpenType::Block>(record.data(), std::uint32_t(record.size()));
    OpenType::SimpleGlyphRecord measured, decoded;
    OpenType::ExactBox box = measured.measure(std::span(block->bytes(), block->size()),
                                              std::int16_t(contours.size()));
    OpenType::BlockReader reader(block, 2);
    decoded.decode(reader, std::int16_t(contours.size()));
    OpenType::ExactBox expected = OpenType::outlineExactBox(decoded.points, decoded.contourEnds);
    ASSERT_EQ(std::tie(box.xMin, box.yMin, box.xMax, box.yMax, box.empty),
              std::tie(expected.xMin, expected.yMin, expected.xMax, expected.yMax, expected.empty))
        << round;
    ASSERT_EQ(measured.pointRange, decoded.pointRange) << round;
    ASSERT_TRUE(measured.canonical) << round;
  }
}

class DejaVuRecords : public testing::TestWithParam<std::string> {};

// Real fonts: written without asking for any glyph, with every glyph an
// object, and with every seventh glyph an object, the files are the same.
TEST_P(DejaVuRecords, AreWrittenAsTheirGlyphObjectsWouldWriteThem) {
  if (GetParam().empty()) GTEST_SKIP() << "no fonts in " << realfonts::dejaVuFolder;
  TempDirectory directory;
  std::string written[3];
  for (int mode = 0; mode < 3; ++mode) {
    fixture::TestFont font;
    font.readFile(GetParam().c_str());
    font.glyphId(".notdef", false);
    int step = mode == 0 ? 0 : mode == 1 ? 1 : 7;
    if (step)
      for (std::uint32_t id = 0; id < font.glyphCount(); id += step) font.glyph(GlyphId(id));
    std::string path = directory.file("out" + std::to_string(mode) + ".ttf").string();
    font.writeFile(path.c_str());
    written[mode] = readFileBytes(path);
  }
  EXPECT_TRUE(written[0] == written[1]) << "no glyph objects against all";
  EXPECT_TRUE(written[2] == written[1]) << "some glyph objects against all";
}

INSTANTIATE_TEST_SUITE_P(Fonts, DejaVuRecords, testing::ValuesIn(realfonts::dejaVuFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           return realfonts::fontTestName(info.param);
                         });
