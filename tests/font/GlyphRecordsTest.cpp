#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <tuple>

#include "GlyphFixture.h"
#include "font/Glyph.h"
#include "font/OutlineSegment.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"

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
namespace {

// A record of random points, written as SimpleGlyph::write writes them
// except for at most one departure in one of every two records: a delta of
// 0 written as a byte, a small delta as a word, a byte delta that wraps
// around 16 bits, equal flags not written as a run, a repeat count of 0, a
// flag with the overlap bit.
// Small spreads make equal and neighbouring values common.
std::string randomRecord(std::mt19937 &random, int contourCount, int spread) {
  std::uniform_int_distribution<int> coordinate(-spread, spread);
  std::string record;
  auto put16 = [&](int value) {
    record += char((value >> 8) & 0xFF);
    record += char(value & 0xFF);
  };
  put16(contourCount);
  for (int i = 0; i < 4; ++i) put16(0);
  int count = 0;
  for (int c = 0; c < contourCount; ++c) {
    count += 1 + int(random() % 19);
    put16(count - 1);
  }
  put16(0);  // no instructions
  // Which point and which part of it departs, if any: x, y or the flag.
  const int departing = random() % 2 ? int(random() % std::uint32_t(count)) : -1;
  const int departure = int(random() % 3);
  std::string flags, xs, ys;
  int previous[2] = {0, 0};
  int last = -1;  // where the last flag entry starts
  for (int i = 0; i < count; ++i) {
    std::uint8_t flag = random() % 3 == 0 ? 1 : 0;
    for (int axis = 0; axis < 2; ++axis) {
      std::string &out = axis == 0 ? xs : ys;
      const std::uint8_t shortBit = axis == 0 ? 0x02 : 0x04, sameBit = axis == 0 ? 0x10 : 0x20;
      const int edges[] = {1, 255, 256};
      int delta = random() % 4 == 0 ? edges[random() % 3] * (random() % 2 ? 1 : -1)
                                    : coordinate(random) - previous[axis];
      // Before a departure, a value next to an end of the 16-bit range.
      if (i + 1 == departing && departure == axis)
        delta = (random() % 2 ? 32767 : -32768) - previous[axis];
      delta = std::clamp(previous[axis] + delta, -32768, 32767) - previous[axis];
      const int magnitude = std::abs(delta);
      if (i == departing && departure == axis) {
        if (random() % 2) {
          // A byte for a delta of 0, or one that goes past the 16-bit range.
          const int wrapping = previous[axis] >= 0 ? 255 : -255;
          delta = random() % 2 ? 0 : wrapping;
          flag |= shortBit | (delta >= 0 ? sameBit : 0);
          out += char(std::abs(delta));
          previous[axis] = std::int16_t(previous[axis] + delta);
          continue;
        }
        // A word for a delta that fits a byte, or for none.
        delta = random() % 2 ? 0 : std::clamp(delta, -255, 255);
      } else if (delta == 0) {
        flag |= sameBit;
        continue;
      } else if (magnitude < 256) {
        flag |= shortBit | (delta > 0 ? sameBit : 0);
        out += char(magnitude);
        previous[axis] += delta;
        continue;
      }
      out += char((delta >> 8) & 0xFF);
      out += char(delta & 0xFF);
      previous[axis] = std::int16_t(previous[axis] + delta);
    }
    // Equal flags extend the last entry; a departing flag starts a new one,
    // or has a repeat count of 0.
    const bool same = last >= 0 && std::uint8_t(flags[std::size_t(last)] & ~0x08) == flag;
    const bool run = same && (flags[std::size_t(last)] & 0x08);
    const bool departs = i == departing && departure == 2;
    if (!departs && run && std::uint8_t(flags[std::size_t(last) + 1]) < 255) {
      flags[std::size_t(last) + 1] = char(flags[std::size_t(last) + 1] + 1);
    } else if (!departs && same && !run) {
      flags[std::size_t(last)] = char(flag | 0x08);
      flags += char(1);
    } else {
      last = int(flags.size());
      const int kind = departs ? int(random() % 3) : -1;
      if (kind == 2) flag |= 0x40;  // the overlap bit, which is not written
      flags += char(kind == 1 ? flag | 0x08 : flag);
      if (flags.back() & 0x08) flags += char(0);
    }
  }
  return record + flags + xs + ys;
}

}  // namespace

// Measuring finds the box, the range of the points and the form that
// decoding all points finds.
TEST(GlyphRecords, MeasuringFindsWhatDecodingFinds) {
  std::mt19937 random(11);
  int canonicalCount = 0;
  for (int round = 0; round < 6000; ++round) {
    const int contourCount = 1 + round % 3;
    std::string record;
    if (round % 3 == 0) {
      // Canonical records of points on and off the curve, with steps that
      // fit 16-bit deltas.
      const int spread = round % 2 ? 40 : 16383;
      std::uniform_int_distribution<int> coordinate(-spread, spread);
      std::vector<OpenType::Contour> contours(static_cast<std::size_t>(contourCount));
      for (OpenType::Contour &contour : contours) {
        contour.resize(1 + random() % 12);
        for (OpenType::GlyphPoint &point : contour)
          point = {std::int16_t(coordinate(random)), std::int16_t(coordinate(random)),
                   random() % 3 == 0};
      }
      record = canonicalGlyph(contours);
    } else {
      record = randomRecord(random, contourCount, round % 2 ? 300 : 32767);
    }
    auto block = util::makeCounted<OpenType::Block>(record.data(), std::uint32_t(record.size()));
    OpenType::SimpleGlyphRecord decoded;
    OpenType::BlockReader reader(block, 2);
    decoded.decode(reader, std::int16_t(contourCount));
    OpenType::ExactBox expected = OpenType::outlineExactBox(decoded.points, decoded.contourEnds);
    canonicalCount += decoded.canonical;
    OpenType::SimpleGlyphRecord measured;
    OpenType::ExactBox box =
        measured.measure(std::span(block->bytes(), block->size()), std::int16_t(contourCount));
    ASSERT_EQ(std::tie(box.xMin, box.yMin, box.xMax, box.yMax, box.empty),
              std::tie(expected.xMin, expected.yMin, expected.xMax, expected.yMax, expected.empty))
        << round;
    ASSERT_EQ(measured.pointRange, decoded.pointRange) << round;
    ASSERT_EQ(measured.canonical, decoded.canonical) << round;
  }
  // Both kinds of record came up often.
  EXPECT_GT(canonicalCount, 3000);
  EXPECT_LT(canonicalCount, 5000);

  // After a full run of 256, the same flag alone is in the written form;
  // then twenty points of alternating flags, with a byte each.
  std::string record = bytes("0001 0000 0000 0000 0000 0114 0000 39 FF 31");
  std::string xs, ys;
  for (int i = 0; i < 20; ++i) {
    record += char(i % 2 ? 0x35 : 0x33);
    (i % 2 ? ys : xs) += char(1 + i);
  }
  record += xs + ys;
  auto block = util::makeCounted<OpenType::Block>(record.data(), std::uint32_t(record.size()));
  OpenType::SimpleGlyphRecord measured;
  OpenType::ExactBox box = measured.measure(std::span(block->bytes(), block->size()), 1);
  EXPECT_TRUE(measured.canonical);
  EXPECT_EQ(std::tie(box.xMin, box.yMin, box.xMax, box.yMax), std::make_tuple(0, 0, 200, 220));
}

class DejaVuRecords : public testing::TestWithParam<std::string> {};

// Real fonts: written without asking for any glyph, with every glyph an
// object, and with every seventh glyph an object, the files are the same.
TEST_P(DejaVuRecords, AreWrittenAsTheirGlyphObjectsWouldWriteThem) {
  LIGREX_REQUIRE_TOOL(!GetParam().empty(), "DejaVu fonts in " << realfonts::dejaVuFolder);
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
