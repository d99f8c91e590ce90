// Anchors placed by coordinates get the number of a contour point there,
// added to the glyph when it has none.

#include "assembly/AnchorPoints.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "definitions/LookupCompilation.h"
#include "font/Glyph.h"
#include "font/GlyphComponent.h"
#include "font/GlyphFixture.h"
#include "serializer/OffsetWriter.h"
#include "serializer/TableBlock.h"
#include "source/SourceFixture.h"
#include "support/Process.h"
#include "support/RealFonts.h"
#include "support/RequiredTools.h"

using fixture::compositeGlyph;
using fixture::namedGlyph;
using fixture::squareGlyph;
using OpenType::Contour;
using OpenType::ContourList;
using OpenType::GlyphId;
using OpenType::GlyphPoint;

namespace {

constexpr bool on = true;
const char *const anchorGlyphName = "anchor_generated_by_Ligrex";

// A simple glyph record with a glyph program.
std::string hintedGlyph(const std::vector<std::vector<fixture::Point>> &contours) {
  std::string record = fixture::simpleGlyph(contours);
  record.replace(10 + 2 * contours.size(), 2, fixture::bytes("0002 B000"));  // instructionLength
  return record;
}

// A simple glyph record whose point of the given number is off-curve.
std::string offCurveGlyph(const std::vector<fixture::Point> &contour, std::size_t offCurve) {
  std::string record = fixture::simpleGlyph({contour});
  record[14 + offCurve] = 0;  // the point's flag, after one contour end and no instructions
  return record;
}

// The glyphs of most tests, by id:
//   1 square     (0, 0) (100, 0) (100, 100) (0, 100)
//   2 tick       (0, 0) (10, 0) (0, 10)
//   3 squareTick square, tick at (50, 0)
//   4 attached   square, tick point 0 on point 2
//   5 pair       square, square at (120, 0), tick point 0 on point 6
//   6 nested     pair, tick point 1 on point 6
//   7 hang       tick, squareTick point 4 on point 1
//   8 hinted     (0, 0) (30, 0) (0, 30) with instructions
//   9 hintedTick tick, with instructions
//  10 space      no outline
//  11 curve      (0, 0) (40, 0) off-curve, (0, 40)
std::vector<fixture::FixtureGlyph> componentGlyphs() {
  return {namedGlyph(".notdef"),
          namedGlyph("square", squareGlyph()),
          namedGlyph("tick", fixture::simpleGlyph({{{0, 0}, {10, 0}, {0, 10}}})),
          namedGlyph("squareTick", compositeGlyph("0022 0001 0000  0002 0002 3200")),
          namedGlyph("attached", compositeGlyph("0022 0001 0000  0000 0002 0200")),
          namedGlyph("pair", compositeGlyph("0022 0001 0000  0022 0001 7800  0000 0002 0600")),
          namedGlyph("nested", compositeGlyph("0022 0005 0000  0000 0002 0601")),
          namedGlyph("hang", compositeGlyph("0022 0002 0000  0000 0003 0104")),
          namedGlyph("hinted", hintedGlyph({{{0, 0}, {30, 0}, {0, 30}}})),
          namedGlyph("hintedTick", compositeGlyph("0102 0002 0000  0002 B000")),
          namedGlyph("space", "", 300),
          namedGlyph("curve", offCurveGlyph({{0, 0}, {40, 0}, {0, 40}}, 1))};
}

struct AnchorAt {
  const char *glyph;
  std::int16_t x, y;
};

// A fixture font with anchors registered by hand, as the lookups register
// them: each in an AnchorFormat2 table of its own, on the next line of the
// source.
class AnchorFont {
 public:
  explicit AnchorFont(std::vector<fixture::FixtureGlyph> glyphs = componentGlyphs())
      : file(std::move(glyphs)) {}
  explicit AnchorFont(const fixture::FontBuilder &builder) : file(builder) {}

  void add(const AnchorAt &anchor) {
    auto table = util::makeCounted<TableBlock>();
    OffsetWriter writer(table);
    writer.writeUInt16(2);  // AnchorFormat
    writer.writeInt16(anchor.x);
    writer.writeInt16(anchor.y);
    PreprocessorPosition position{"file.ot", tables.size() + 1, 5};
    compilation.anchorPoints.push_back(
        {position, font.glyphId(anchor.glyph, true), anchor.x, anchor.y, writer});
    writer.writeUInt16(0);  // AnchorPoint, to be filled in
    tables.push_back(table);
  }
  // Resolves the anchors and returns their tables, separated by " | ".
  std::string resolve(const std::vector<AnchorAt> &anchors) {
    for (const AnchorAt &anchor : anchors) add(anchor);
    resolveAnchorPoints(compilation, font, source.sink);
    std::string written;
    for (const auto &table : tables) written += (written.empty() ? "" : " | ") + fixture::hex(*table);
    return written;
  }
  std::string diagnostics() const { return source.diagnostics(); }

  ContourList points(const char *glyph) { return font.glyph(font.glyphId(glyph, true))->points(); }
  const OpenType::ComponentList &components(const char *glyph) {
    return font.glyph(font.glyphId(glyph, true))->components();
  }

  fixture::GlyphFontFile file;
  OpenType::Font &font = file.font;
  SourceFixture source{""};
  LookupCompilation compilation;
  std::vector<util::CountedPointer<TableBlock>> tables;
};

// Every glyph's outline and number of components, to show that nothing
// changed.
std::vector<std::pair<ContourList, std::size_t>> glyphsOf(OpenType::Font &font) {
  std::vector<std::pair<ContourList, std::size_t>> glyphs;
  for (std::uint32_t id = 0; id < font.glyphCount(); ++id) {
    auto glyph = font.glyph(GlyphId(id));
    glyphs.emplace_back(glyph->points(), glyph->components().size());
  }
  return glyphs;
}

// The outline without the points of the given numbers.
ContourList withoutPoints(const ContourList &outline, const std::set<std::uint32_t> &numbers) {
  ContourList kept;
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < outline.contourCount(); ++i) {
    Contour contour;
    for (const GlyphPoint &point : outline.contour(i))
      if (!numbers.contains(number++)) contour.push_back(point);
    if (!contour.empty()) kept.addContour(contour);
  }
  return kept;
}

}  // namespace

TEST(AnchorPoints, AnAnchorTakesTheNumberOfTheFirstPointAtItsPlace) {
  AnchorFont font;
  auto before = glyphsOf(font.font);
  // In pair and nested, the second square's point 2 and the tick's first
  // point are both at (220, 100).
  EXPECT_EQ(font.resolve({{"square", 100, 100},
                          {"pair", 220, 100},
                          {"nested", 220, 100},
                          {"hang", 60, 0},
                          {"curve", 40, 0}}),
            "0002 0064 0064 0002 | 0002 00DC 0064 0006 | 0002 00DC 0064 0006 | "
            "0002 003C 0000 0004 | 0002 0028 0000 0001");
  EXPECT_EQ(font.diagnostics(), "");
  EXPECT_EQ(glyphsOf(font.font), before);
}

TEST(AnchorPoints, ASimpleGlyphGetsAContourOfOnePointForEachNewPlace) {
  AnchorFont font;
  EXPECT_EQ(font.resolve({{"curve", 50, 150}, {"curve", 50, 150}, {"curve", -30, 60}}),
            "0002 0032 0096 0003 | 0002 0032 0096 0003 | 0002 FFE2 003C 0004");
  EXPECT_EQ(font.points("curve"),
            ContourList({{{0, 0, on}, {40, 0, !on}, {0, 40, on}}, {{50, 150, on}}, {{-30, 60, on}}}));
  EXPECT_EQ(font.font.glyphCount(), 12);
  EXPECT_EQ(font.diagnostics(), "");
}

TEST(AnchorPoints, CompositesPlaceOneGeneratedGlyphAtEachNewPlace) {
  AnchorFont font;
  EXPECT_EQ(font.resolve({{"squareTick", 500, 600}, {"pair", -20, 30}, {"squareTick", 500, 600}}),
            "0002 01F4 0258 0007 | 0002 FFEC 001E 000B | 0002 01F4 0258 0007");
  ASSERT_EQ(font.font.glyphCount(), 13);
  EXPECT_EQ(font.compilation.anchorGlyph, 12);
  auto generated = font.font.glyph(12);
  EXPECT_EQ(generated->name(), anchorGlyphName);
  EXPECT_EQ(generated->metrics(), (OpenType::HorizontalMetrics{0, 0}));
  EXPECT_EQ(generated->points(), ContourList(std::vector<Contour>{{{0, 0, on}}}));
  EXPECT_EQ(font.font.glyphId(anchorGlyphName, true), 12);

  struct Case {
    const char *composite;
    std::size_t components;
    OpenType::ComponentOffset offset;
  } cases[] = {{"squareTick", 3, {500, 600}}, {"pair", 4, {-20, 30}}};
  for (const Case &c : cases) {
    const OpenType::ComponentList &components = font.components(c.composite);
    ASSERT_EQ(components.size(), c.components) << c.composite;
    const auto &added = components.back();
    EXPECT_EQ(added->glyphId(), 12) << c.composite;
    EXPECT_TRUE(added.dynamicCast<OpenType::OffsetComponent>()) << c.composite;
    EXPECT_EQ(added->offset(), c.offset) << c.composite;
    EXPECT_EQ(added->flags(), 0) << c.composite;
    EXPECT_TRUE(added->transform().isIdentity()) << c.composite;
  }
  // Appended last, the point renumbers nothing in the composites holding
  // them (hang attaches squareTick's point 4, nested pair's point 6).
  EXPECT_EQ(font.diagnostics(), "");
}

TEST(AnchorPoints, AGeneratedGlyphTheFontHasIsPlacedAgain) {
  AnchorFont font({namedGlyph(".notdef"), namedGlyph("square", squareGlyph()),
                   namedGlyph("holder", compositeGlyph("0002 0001 0000")),
                   namedGlyph(anchorGlyphName, fixture::simpleGlyph({{{0, 0}}}), 0)});
  EXPECT_EQ(font.resolve({{"holder", 500, 600}}), "0002 01F4 0258 0004");
  EXPECT_EQ(font.font.glyphCount(), 4);
  EXPECT_EQ(font.components("holder").back()->glyphId(), 3);
}

TEST(AnchorPoints, ComponentsGetTheirPointsBeforeTheCompositesHoldingThemAreSearched) {
  AnchorFont font;
  // Registered first, squareTick is searched after square got the point.
  EXPECT_EQ(font.resolve({{"squareTick", -30, 60}, {"square", -30, 60}}),
            "0002 FFE2 003C 0004 | 0002 FFE2 003C 0004");
  EXPECT_EQ(font.font.glyphCount(), 12);
  EXPECT_EQ(font.components("squareTick").size(), 2u);
}

// A point appended to square comes into every composite holding it after
// square's points, moving the numbers of the points after it up by one.
TEST(AnchorPoints, ComponentsAttachedByPointNumbersKeepTheirPlaces) {
  AnchorFont font;
  std::vector<ContourList> before;
  for (const char *composite : {"attached", "pair", "nested", "hang"})
    before.push_back(font.points(composite));
  EXPECT_EQ(font.resolve({{"square", -30, 60}}), "0002 FFE2 003C 0004");

  struct Case {
    const char *composite;
    std::vector<std::pair<std::uint32_t, GlyphPoint>> added;  // number and place
    std::size_t matched;                                      // the component attached by points
    std::uint16_t parentPoint, childPoint;
  } cases[] = {
      {"attached", {{4, {-30, 60, on}}}, 1, 2, 0},
      {"pair", {{4, {-30, 60, on}}, {9, {90, 60, on}}}, 2, 7, 0},
      {"nested", {{4, {-30, 60, on}}, {9, {90, 60, on}}}, 1, 7, 1},
      // The squareTick in hang is moved by (-40, 0); its point 4 (now 5) is
      // attached.
      {"hang", {{7, {-70, 60, on}}}, 1, 1, 5},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    ContourList outline = font.points(c.composite);
    std::set<std::uint32_t> numbers;
    for (const auto &[number, point] : c.added) {
      EXPECT_EQ(OpenType::pointAt(outline, number), point) << c.composite << " " << number;
      numbers.insert(number);
    }
    EXPECT_EQ(withoutPoints(outline, numbers), before[i]) << c.composite;
    const auto &component = font.components(c.composite)[c.matched];
    EXPECT_EQ(component->parentPoint(), c.parentPoint) << c.composite;
    EXPECT_EQ(component->childPoint(), c.childPoint) << c.composite;
  }
  std::string renumbered =
      "file.ot(l.1 c.5): warning: Anchor point (-30, 60) added to glyph \"square\" renumbers points "
      "that composite glyph \"%\" attaches components to; their attachment points are renumbered "
      "so that they keep their places.\n";
  std::string expected;
  for (const char *composite : {"pair", "nested", "hang"})
    expected += std::string(renumbered).replace(renumbered.find('%'), 1, composite);
  EXPECT_EQ(font.diagnostics(), expected);
}

TEST(AnchorPoints, GlyphsWithInstructionsAreWarnedAboutOnce) {
  std::string warning =
      "warning: Anchor point (%) added to glyph \"%\" renumbers points that the TrueType "
      "instructions of glyph \"%\" may refer to.\n";
  auto warned = [&](int line, const std::string &point, const std::string &glyph,
                    const std::string &hinted) {
    std::string text = "file.ot(l." + std::to_string(line) + " c.5): " + warning;
    for (const std::string &part : {point, glyph, hinted}) text.replace(text.find('%'), 1, part);
    return text;
  };
  struct Case {
    const char *name;
    std::vector<AnchorAt> anchors;
    std::string diagnostics;
  } cases[] = {
      {"a simple glyph given two points",
       {{"hinted", 1, 1}, {"hinted", 2, 2}},
       warned(1, "1, 1", "hinted", "hinted")},
      {"a composite holding the glyph given a point",
       {{"tick", 5, 50}},
       warned(1, "5, 50", "tick", "hintedTick")},
      {"a composite given a component", {{"hintedTick", 5, 50}}, warned(1, "5, 50", "hintedTick", "hintedTick")},
      {"a composite given a point through its component and a component",
       {{"hintedTick", 500, 500}, {"tick", 5, 50}},
       warned(2, "5, 50", "tick", "hintedTick")},
  };
  for (const Case &c : cases) {
    AnchorFont font;
    font.resolve(c.anchors);
    EXPECT_EQ(font.diagnostics(), c.diagnostics) << c.name;
  }
}

// A point that cannot be added is reported at its anchor; nothing changes
// and the anchor keeps the AnchorPoint 0.
TEST(AnchorPointFaults, PointsThatCannotBeAddedAreReportedAndLeaveTheFontAlone) {
  // 65531 points: with the square's four, a composite of both has 65535.
  std::vector<fixture::Point> many;
  for (int i = 0; i < 65531; ++i) many.push_back({std::int16_t(i % 1000), std::int16_t(i / 1000)});
  std::vector<fixture::FixtureGlyph> full{
      namedGlyph(".notdef"), namedGlyph("square", squareGlyph()),
      namedGlyph("many", fixture::simpleGlyph({many})),
      namedGlyph("holder", compositeGlyph("0022 0002 0000  0002 0001 0000"))};
  // The square, an empty glyph and a composite of one of them, with the given
  // left side bearings.
  auto squareAnd = [](std::int16_t squareBearing, const char *holds, std::int16_t holderBearing) {
    return std::vector<fixture::FixtureGlyph>{
        namedGlyph(".notdef"), namedGlyph("square", squareGlyph(), 500, squareBearing),
        namedGlyph("space", "", 300),
        namedGlyph("holder", compositeGlyph(holds), 500, holderBearing)};
  };
  const char *holdsSquare = "0002 0001 0000", *holdsSpace = "0002 0002 0000";
  std::string prefix = "file.ot(l.1 c.5): error: Anchor point ";
  struct Case {
    const char *name;
    std::vector<fixture::FixtureGlyph> glyphs;
    AnchorAt anchor;
    std::string diagnostics;
  } cases[] = {
      {"bearing of the glyph below -32768",
       squareAnd(-32700, holdsSquare, 0),
       {"square", -100, 0},
       prefix + "(-100, 0) can't be added to glyph \"square\": the left side bearing of glyph "
                "\"square\" would be -32800, out of range -32768 to 32767.\n"},
      // The square scaled by 1.5 and moved by (-20, 0): the point comes at
      // -35, and the composite's box was read with its left edge at 0.
      {"bearing of a composite holding the glyph below -32768",
       squareAnd(0, "000A 0001 EC00 6000", -32735),
       {"square", -10, 0},
       prefix + "(-10, 0) can't be added to glyph \"square\": the left side bearing of glyph "
                "\"holder\" would be -32770, out of range -32768 to 32767.\n"},
      {"bearing of a composite given a component below -32768",
       squareAnd(0, holdsSquare, -32700),
       {"holder", -100, 0},
       prefix + "(-100, 0) can't be added to glyph \"holder\": the left side bearing of glyph "
                "\"holder\" would be -32800, out of range -32768 to 32767.\n"},
      // Without points the composite's box has its left edge at the new
      // point; it was read at 0.
      {"bearing of a composite without points above 32767",
       squareAnd(0, holdsSpace, 32700),
       {"holder", 100, 0},
       prefix + "(100, 0) can't be added to glyph \"holder\": the left side bearing of glyph "
                "\"holder\" would be 32800, out of range -32768 to 32767.\n"},
      {"composite holding the glyph full",
       full,
       {"square", 50, 150},
       prefix + "(50, 150) can't be added to glyph \"square\": glyph \"holder\" would have more "
                "points, contours or components than a glyph can hold.\n"},
      {"composite full", full, {"holder", 50, 150},
       prefix + "(50, 150) can't be added to glyph \"holder\": glyph \"holder\" would have more "
                "points, contours or components than a glyph can hold.\n"},
      {"glyph without outline",
       squareAnd(0, holdsSquare, 0),
       {"space", 0, 0},
       prefix + "(0, 0) can't be added to glyph \"space\": the glyph has no outline.\n"},
      {"step from the last point beyond a 16-bit delta",
       {namedGlyph(".notdef"), namedGlyph("far", fixture::simpleGlyph({{{0, 0}, {10, 0}, {-20000, 10}}}))},
       {"far", 20000, 10},
       prefix + "(20000, 10) can't be added to glyph \"far\": the step from point 2 (-20000, 10) to "
                "the new point 3 (20000, 10) does not fit in 16 bits.\n"},
  };
  for (const Case &c : cases) {
    AnchorFont font(c.glyphs);
    auto before = glyphsOf(font.font);
    std::string table = font.resolve({c.anchor});
    EXPECT_EQ(table.substr(table.size() - 4), "0000") << c.name;
    EXPECT_EQ(font.diagnostics(), c.diagnostics) << c.name;
    EXPECT_EQ(glyphsOf(font.font), before) << c.name;
    EXPECT_FALSE(font.compilation.anchorGlyph) << c.name;
  }
}

// Each point is a step from the one before, the last point accepted.
TEST(AnchorPointFaults, StepsAreMeasuredFromTheLastPointAccepted) {
  AnchorFont font;
  EXPECT_EQ(font.resolve({{"curve", -20000, 1500}, {"curve", 20000, 1500}, {"curve", 0, 1500}}),
            "0002 B1E0 05DC 0003 | 0002 4E20 05DC 0000 | 0002 0000 05DC 0004");
  EXPECT_EQ(font.diagnostics(),
            "file.ot(l.2 c.5): error: Anchor point (20000, 1500) can't be added to glyph \"curve\": "
            "the step from point 3 (-20000, 1500) to the new point 4 (20000, 1500) does not fit in "
            "16 bits.\n");
  EXPECT_EQ(font.points("curve"),
            ContourList({{{0, 0, on}, {40, 0, !on}, {0, 40, on}}, {{-20000, 1500}}, {{0, 1500}}}));
}

// Points given to a glyph together come into every composite holding it
// together, after the glyph's points, each time it is held.
TEST(AnchorPoints, SeveralPointsForOneGlyphRenumberTheCompositesHoldingItOnce) {
  AnchorFont font;
  ContourList before = font.points("pair");
  EXPECT_EQ(font.resolve({{"square", -30, 60}, {"square", -40, 70}, {"square", -30, 60}}),
            "0002 FFE2 003C 0004 | 0002 FFD8 0046 0005 | 0002 FFE2 003C 0004");
  ContourList pair = font.points("pair");
  EXPECT_EQ(OpenType::pointAt(pair, 5), (GlyphPoint{-40, 70, on}));
  EXPECT_EQ(OpenType::pointAt(pair, 10), (GlyphPoint{90, 60, on}));
  EXPECT_EQ(withoutPoints(pair, {4, 5, 10, 11}), before);
  EXPECT_EQ(font.components("pair")[2]->parentPoint(), 8);
  EXPECT_EQ(font.components("nested")[1]->parentPoint(), 8);
}

// The font is written with a left side bearing moved by as much as the left
// edge of the box; only a point beyond that edge moves it.
TEST(AnchorPointFaults, BearingsNearTheLimitTakePointsThatKeepThemInRange) {
  struct Case {
    std::int16_t bearing;
    AnchorAt anchor;
    const char *table;
  } cases[] = {{32700, {"square", 200, 50}, "0002 00C8 0032 0004"},
               {-32700, {"square", -68, 50}, "0002 FFBC 0032 0004"}};
  for (const Case &c : cases) {
    AnchorFont font({namedGlyph(".notdef"), namedGlyph("square", squareGlyph(), 500, c.bearing)});
    EXPECT_EQ(font.resolve({c.anchor}), c.table) << c.bearing;
    EXPECT_EQ(font.diagnostics(), "") << c.bearing;
  }
}

TEST(AnchorPointFaults, AFontWithoutRoomForTheGeneratedGlyphStillTakesPointsInSimpleGlyphs) {
  AnchorFont font({namedGlyph(".notdef"), namedGlyph("square", squareGlyph()),
                   namedGlyph("holder", compositeGlyph("0002 0001 0000"))});
  auto empty = util::makeCounted<OpenType::EmptyGlyph>(&font.font, "filler",
                                                       OpenType::HorizontalMetrics{});
  while (font.font.glyphCount() < 0xFFFF) font.font.addGlyph(empty);
  EXPECT_EQ(font.resolve({{"holder", 500, 600}, {"square", 50, 150}}),
            "0002 01F4 0258 0000 | 0002 0032 0096 0004");
  EXPECT_EQ(font.diagnostics(),
            "file.ot(l.1 c.5): error: Anchor point (500, 600) can't be added to glyph \"holder\": "
            "the font has no room for another glyph, \"anchor_generated_by_Ligrex\".\n");
  EXPECT_EQ(font.components("holder").size(), 1u);
  EXPECT_EQ(font.font.glyphCount(), 0xFFFF);
}

// The font's tables that hold data per point or per glyph are written as
// they were read: with one of them, anchors take the points there are, the
// first that needs one more is reported, and no glyph changes.
TEST(AnchorPointFaults, TablesNotRebuiltKeepTheGlyphsAsTheyAre) {
  struct Case {
    const char *tag, *holds;
  } cases[] = {{"gvar", "point"}, {"HVAR", "glyph"}, {"VVAR", "glyph"}, {"vmtx", "glyph"},
               {"VORG", "glyph"}, {"hdmx", "glyph"}, {"LTSH", "glyph"}};
  for (const Case &c : cases) {
    AnchorFont font(fixture::trueTypeFont({namedGlyph(".notdef"), namedGlyph("square", squareGlyph()),
                                           namedGlyph("holder", compositeGlyph("0002 0001 0000"))})
                        .add(c.tag, fixture::bytes("0001 0000")));
    auto before = glyphsOf(font.font);
    EXPECT_EQ(font.resolve({{"holder", 100, 100}, {"square", 50, 150}, {"holder", 500, 600}}),
              "0002 0064 0064 0002 | 0002 0032 0096 0000 | 0002 01F4 0258 0000")
        << c.tag;
    EXPECT_EQ(font.diagnostics(),
              "file.ot(l.2 c.5): error: Anchor point (50, 150) can't be added to glyph \"square\": "
              "the font's \"" + std::string(c.tag) + "\" table holds data per " + c.holds +
                  " that is not rebuilt.\n")
        << c.tag;
    EXPECT_EQ(glyphsOf(font.font), before) << c.tag;
  }
}

// The written font read back: by the font model, and by fontTools through
// tests/assembly/describe_added_points.py, which also checks that no outline
// moved and that maxp, head and hhea agree with the outlines.
TEST(AnchorPointsInTheWrittenFont, GlyphsKeepTheAddedPointsWithoutMoving) {
  AnchorFont font(fixture::sanitizableFont(
      {namedGlyph(".notdef"), namedGlyph("square", squareGlyph(), 600, 0),
       namedGlyph("tick", fixture::simpleGlyph({{{0, 0}, {10, 0}, {0, 10}}}), 300, 0),
       namedGlyph("pair", compositeGlyph("0022 0001 0000  0022 0001 7800  0000 0002 0600"), 900, 0)}));
  std::vector<AnchorAt> anchors{{"square", -30, 60}, {"pair", 300, 500}, {"tick", 10, 0}};
  EXPECT_EQ(font.resolve(anchors),
            "0002 FFE2 003C 0004 | 0002 012C 01F4 000D | 0002 000A 0000 0001");
  std::string output = font.file.path("out.ttf");
  font.font.writeFile(output.c_str());

  fixture::TestFont written;
  written.readFile(output.c_str());
  ASSERT_EQ(written.glyphCount(), 5);
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    OpenType::BlockReader table(font.tables[i], 6);
    auto glyph = written.glyph(written.glyphId(anchors[i].glyph, true));
    EXPECT_EQ(OpenType::pointAt(glyph->points(), table.readUInt16()),
              (GlyphPoint{anchors[i].x, anchors[i].y, on}))
        << anchors[i].glyph;
  }
  EXPECT_EQ(written.glyph(4)->name(), anchorGlyphName);
  EXPECT_TRUE(written.warnings.empty());

  LIGREX_REQUIRE_TOOL(commandAvailable("ots-sanitize"), "ots-sanitize");
  ProcessResult sanitized = runProcess(font.file.path(""), {"ots-sanitize", output});
  EXPECT_EQ(sanitized.exitStatus, 0) << sanitized.standardOutput << sanitized.standardError;

  LIGREX_REQUIRE_TOOL(realfonts::fontToolsAvailable(), "fontTools for " << realfonts::python);
  std::string script = std::string(LIGREX_SOURCE_DIR) + "/tests/assembly/describe_added_points.py";
  ProcessResult described =
      runProcess(font.file.path(""), {realfonts::python, script, font.file.path("in.ttf"), output});
  EXPECT_EQ(described.exitStatus, 0) << described.standardError;
  EXPECT_EQ(described.standardOutput,
            "square: point 4 (-30, 60) added\n"
            "pair: point 4 (-30, 60) added\n"
            "pair: point 9 (90, 60) added\n"
            "pair: point 13 (300, 500) added\n"
            "pair: component 2 attached by points 7 and 0 instead of 6 and 0\n"
            "pair: component 3 anchor_generated_by_Ligrex at (300, 500) added\n"
            "anchor_generated_by_Ligrex: glyph added with advance 0, left side bearing 0 and "
            "points [(0, 0)]\n");
}
