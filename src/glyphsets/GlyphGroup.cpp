/*
 * Parses one group definition: its name, then its glyph list, made sorted and free of duplicates
 * after any other written order is kept, then an optional class keyword before the end of the
 * definition.
 */
#include "glyphsets/GlyphGroup.h"

#include <algorithm>
#include <ostream>

#include "glyphsets/GroupTable.h"
#include "source/ParserPrimitives.h"

util::CountedPointer<GlyphGroup> parseGroup(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups) {
  auto group = util::makeCounted<GlyphGroup>();
  preprocessor.skip(1);
  // Without "@" the group comes back with no name and an empty list.
  if (!expectSymbol(preprocessor, "@")) return group;
  group->name = expectIdentifier(preprocessor);
  group->glyphs = parseGlyphList(preprocessor, font, groups);

  // Sorted and without duplicates; the removed copies are reported in the
  // order they are met.
  std::vector<std::uint16_t> &glyphs = group->glyphs->glyphs;
  if (!std::is_sorted(glyphs.begin(), glyphs.end())) group->writtenOrder = glyphs;
  std::sort(glyphs.begin(), glyphs.end());
  // Sorting brings copies together: "b a b" sorts to "a b b", keeps "a b" and reports one "b".
  GlyphList duplicates = removeRepeatedGlyphs(glyphs, [](std::uint16_t glyph) { return glyph; });
  if (!duplicates.glyphs.empty()) {
    std::ostream &stream = preprocessor.report(group->glyphs->position);
    stream << "Duplicate glyphs found in range: ";
    writeGlyphList(stream, duplicates, font);
    stream << "." << std::endl;
  }

  // Only a matching class word is consumed; any other token is left for expectEnd.
  util::String word = preprocessor.peek(0);
  static const struct {
    const char *word;
    int glyphClass;
  } classWords[] = {{"base", BaseGlyph}, {"ligature", LigatureGlyph}, {"mark", MarkGlyph}, {"component", ComponentGlyph}};
  for (const auto &classWord : classWords) {
    if (word == classWord.word) {
      group->glyphClass = classWord.glyphClass;
      preprocessor.skip(1);
      break;
    }
  }
  expectEnd(preprocessor);
  return group;
}
