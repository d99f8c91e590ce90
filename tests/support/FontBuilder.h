#pragma once

// Fixture fonts built by code. Everything here writes bytes on its own,
// without the library's blocks and tables, so a fault there cannot cancel
// itself out in a test.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sfnt/Block.h"
#include "util/CountedPointer.h"

namespace fixture {

// Bytes from hex digits; spaces are ignored: bytes("0001 00FF").
std::string bytes(std::string_view hex);
// Hex digits in groups of two bytes: "0001 00FF 12".
std::string hex(std::string_view bytes);
std::string hex(const OpenType::Block &block);
inline std::string hex(const util::CountedPointer<OpenType::Block> &block) { return hex(*block); }
util::CountedPointer<OpenType::Block> block(std::string_view bytes);

// Appends big-endian values.
class ByteWriter {
 public:
  ByteWriter &u8(std::uint8_t value);
  ByteWriter &u16(std::uint16_t value);
  ByteWriter &i16(std::int16_t value) { return u16(std::uint16_t(value)); }
  ByteWriter &u32(std::uint32_t value);
  ByteWriter &u64(std::uint64_t value);
  ByteWriter &tag(std::string_view tag);  // four characters
  ByteWriter &raw(std::string_view bytes);
  ByteWriter &zeros(std::size_t count);
  const std::string &bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

struct HeadFields {
  std::uint32_t version = 0x00010000;
  std::uint32_t fontRevision = 0x00010000;
  std::uint32_t checkSumAdjustment = 0;
  std::uint32_t magicNumber = 0x5F0F3CF5;
  std::uint16_t flags = 0x000B;
  std::uint16_t unitsPerEm = 1000;
  std::uint64_t created = 0x00000000D5A1B2C3;
  std::uint64_t modified = 0x00000000D5A1B2C4;
  std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::uint16_t macStyle = 0;
  std::uint16_t lowestRecPPEM = 8;
  std::int16_t fontDirectionHint = 2;
  std::int16_t indexToLocFormat = 0;
  std::int16_t glyphDataFormat = 0;
};
std::string headTable(const HeadFields &fields = {});

struct HheaFields {
  std::uint32_t version = 0x00010000;
  std::int16_t ascender = 800, descender = -200, lineGap = 0;
  std::uint16_t advanceWidthMax = 0;
  std::int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  std::int16_t caretSlopeRise = 1, caretSlopeRun = 0, caretOffset = 0;
  std::int16_t reserved = 0;  // written to all four reserved fields
  std::int16_t metricDataFormat = 0;
  std::uint16_t numberOfHMetrics = 0;
};
std::string hheaTable(const HheaFields &fields = {});

struct MaxpFields {
  std::uint32_t version = 0x00010000;
  std::uint16_t numGlyphs = 0, maxPoints = 0, maxContours = 0, maxCompositePoints = 0,
                maxCompositeContours = 0, maxZones = 2, maxTwilightPoints = 0, maxStorage = 0,
                maxFunctionDefs = 0, maxInstructionDefs = 0, maxStackElements = 0,
                maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};
std::string maxpTable(const MaxpFields &fields = {});

struct Metric {
  std::uint16_t advanceWidth;
  std::int16_t leftSideBearing;
};
// Full metrics, then bearings alone.
std::string hmtxTable(const std::vector<Metric> &full,
                      const std::vector<std::int16_t> &bearings = {});
std::string locaTable(const std::vector<std::uint32_t> &offsets, bool longFormat);

struct PostHeader {
  std::uint32_t version = 0x00020000;
  std::uint32_t italicAngle = 0;
  std::int16_t underlinePosition = -100, underlineThickness = 50;
  std::uint32_t isFixedPitch = 0;
};
// A version 2.0 table with the given name indices and Pascal strings.
std::string postTable(const std::vector<std::uint16_t> &indices,
                      const std::vector<std::string> &strings, const PostHeader &header = {});
// The 32-byte header alone (for versions other than 2.0).
std::string postHeader(const PostHeader &header);

struct Point {
  std::int16_t x, y;
};
// A glyf record of on-curve points with 16-bit coordinates and no instructions.
std::string simpleGlyph(const std::vector<std::vector<Point>> &contours);

struct FixtureGlyph {
  std::string name;
  std::uint16_t advanceWidth = 500;
  std::int16_t leftSideBearing = 0;
  std::string glyf;  // the glyf record; empty for a glyph without outline
};
// count triangles named ".notdef", "glyph1", "glyph2", ...
std::vector<FixtureGlyph> triangleGlyphs(int count);

// Tables in the order they are added: the directory lists them in that order
// and their data follows in that order, each aligned to 4 bytes unless told
// otherwise. Directory fields can be overridden to build broken fonts.
class FontBuilder {
 public:
  FontBuilder &add(std::string_view tag, std::string data);
  // Replaces the data of the first table with the tag.
  FontBuilder &set(std::string_view tag, std::string data);
  FontBuilder &remove(std::string_view tag);
  FontBuilder &sfntVersion(std::uint32_t version);
  // Zero bytes between the end of the previous table's data and this one.
  FontBuilder &slackBefore(std::string_view tag, std::uint32_t count);
  // Places data back to back instead of on 4-byte boundaries.
  FontBuilder &unaligned();
  FontBuilder &offset(std::string_view tag, std::uint32_t offset);
  FontBuilder &length(std::string_view tag, std::uint32_t length);
  // Puts the tables in the order of their tags, as a valid font lists them.
  FontBuilder &sortTables();

  std::string build() const;
  void write(const std::string &path) const;

 private:
  struct Entry {
    std::string tag;
    std::string data;
    std::uint32_t slack = 0;
    bool offsetGiven = false, lengthGiven = false;
    std::uint32_t offset = 0, length = 0;
  };
  Entry &find(std::string_view tag);

  std::vector<Entry> tables_;
  std::uint32_t version_ = 0x00010000;
  bool aligned_ = true;
};

// A minimal valid TrueType font: head, hhea, maxp, hmtx, loca, glyf and a
// version 2.0 post with every name as a custom string; short loca unless the
// glyph data needs the long format.
FontBuilder trueTypeFont(const std::vector<FixtureGlyph> &glyphs);

// The same with the cmap (mapping no character), name (no records) and OS/2
// tables that font validators require, and one zero byte of glyf when no
// glyph has an outline. With a first character, the cmap maps the characters
// after it to glyph 1, 2, ... in turn, so that shaping engines can be given
// text in every glyph: with 0xE000, glyph i is U+E000 + i.
FontBuilder sanitizableFont(const std::vector<FixtureGlyph> &glyphs, std::uint16_t firstCharacter = 0);

}  // namespace fixture
