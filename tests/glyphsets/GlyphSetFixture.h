#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "font/Font.h"
#include "glyphsets/GlyphClasses.h"
#include "glyphsets/GlyphList.h"
#include "glyphsets/GroupTable.h"
#include "source/SourceFixture.h"
#include "support/FontBuilder.h"
#include "support/TestFont.h"

// A source over a fixture font whose glyphs are named, in id order, by the
// given names.
class GlyphSetFixture {
 public:
  explicit GlyphSetFixture(const std::string &source,
                           const std::vector<std::string> &names = {".notdef", "a", "b", "c", "d", "A", "B", "C",
                                                                    "acute", "grave"})
      : source_(source) {
    std::vector<fixture::FixtureGlyph> glyphs = fixture::triangleGlyphs(int(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) glyphs[i].name = names[i];
    std::string path = directory_.file("font.ttf").string();
    fixture::trueTypeFont(glyphs).write(path);
    font.readFile(path);
  }

  Preprocessor &preprocessor() { return source_.preprocessor; }
  std::string diagnostics() const { return source_.diagnostics(); }

  // The names of the list's glyphs, separated by spaces.
  std::string names(const GlyphList &list) {
    std::ostringstream text;
    writeGlyphList(text, list, font);
    return text.str();
  }
  std::string parse() { return names(*parseGlyphList(preprocessor(), font, groups)); }
  // Parses every group definition at the start of the source.
  void defineGroups() {
    while (preprocessor().peek(0) == "group") {
      auto group = parseGroup(preprocessor(), font, groups);
      applyGlyphClass(glyphClasses, *group, font, preprocessor().position(), preprocessor().diagnostics());
      groups.insert(group);
    }
  }

  fixture::WarningRecorder<OpenType::Font> font;
  GroupTable groups;
  std::vector<std::uint16_t> glyphClasses;

 private:
  TempDirectory directory_;
  SourceFixture source_;
};
