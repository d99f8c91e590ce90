#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "font/Font.h"
#include "font/Glyph.h"
#include "sfnt/Block.h"
#include "support/FontBuilder.h"
#include "support/TempDirectory.h"
#include "support/TestFont.h"
#include "util/CountedPointer.h"

namespace fixture {

using TestFont = WarningRecorder<OpenType::Font>;

// Hex in the grouping fixture::hex gives, so that expectations can be spaced
// by field: record("0001 0000 31 33 11") == "0001 0000 3133 11".
inline std::string record(std::string_view hexDigits) { return hex(bytes(hexDigits)); }

// The glyf record the glyph writes.
inline std::string encoded(OpenType::Glyph &glyph) {
  auto block = util::makeCounted<OpenType::Block>();
  OpenType::BlockWriter writer(block);
  glyph.write(writer);
  return hex(block);
}

// A glyph decoded from a whole glyf record, outside any font file.
inline util::CountedPointer<OpenType::Glyph> decodeGlyph(OpenType::Font &font,
                                                         const std::string &glyf) {
  OpenType::BlockReader reader(block(glyf));
  std::int16_t numberOfContours = reader.readInt16();
  if (numberOfContours == -1)
    return util::makeCounted<OpenType::CompositeGlyph>(&font, "", OpenType::HorizontalMetrics{},
                                                       reader);
  return util::makeCounted<OpenType::SimpleGlyph>(&font, "", OpenType::HorizontalMetrics{}, reader,
                                                  numberOfContours);
}

// A glyf record of a composite: numberOfContours -1, a zero box and the
// component records given in hex.
inline std::string compositeGlyph(std::string_view components) {
  return bytes("FFFF 0000 0000 0000 0000") + bytes(components);
}

// A square of side 100 with its corner at the origin: points 0 to 3.
inline std::string squareGlyph() { return simpleGlyph({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}); }

inline FixtureGlyph namedGlyph(std::string name, std::string glyf = {},
                               std::uint16_t advanceWidth = 500, std::int16_t leftSideBearing = 0) {
  return {std::move(name), advanceWidth, leftSideBearing, std::move(glyf)};
}

// A font file holding the given glyphs, read back. Glyph i is named "g<i>"
// unless the fixture names it.
class GlyphFontFile {
 public:
  TestFont font;

  explicit GlyphFontFile(std::vector<FixtureGlyph> glyphs)
      : GlyphFontFile(trueTypeFont(named(glyphs))) {}
  explicit GlyphFontFile(const FontBuilder &builder) : path_(directory_.file("in.ttf").string()) {
    builder.write(path_);
    font.readFile(path_.c_str());
  }
  // From glyf records alone.
  static GlyphFontFile withRecords(const std::vector<std::string> &records) {
    std::vector<FixtureGlyph> glyphs;
    for (const std::string &glyf : records) glyphs.push_back(namedGlyph("", glyf));
    return GlyphFontFile(glyphs);
  }

  // How an exception raised with only this font as context begins.
  std::string context() const { return "Font \"" + path_ + "\""; }
  std::string path(const std::string &name) const { return directory_.file(name).string(); }

 private:
  static std::vector<FixtureGlyph> named(std::vector<FixtureGlyph> glyphs) {
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      if (glyphs[i].name.empty()) glyphs[i].name = "g" + std::to_string(i);
    return glyphs;
  }

  TempDirectory directory_;
  std::string path_;
};

}  // namespace fixture
