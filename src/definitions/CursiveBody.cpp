#include "definitions/CursiveBody.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "definitions/SourceAnchors.h"
#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "opentype/CursivePos.h"
#include "serializer/SubtableSplit.h"
#include "source/ParserPrimitives.h"

namespace {

using GlyphId = std::uint16_t;

struct CursiveGlyph {
  GlyphId glyph;
  std::optional<SourceAnchor> entry;
  std::optional<SourceAnchor> exit;
};

// The subtables of the glyphs, sorted. The exit of a glyph and the entry of
// the next join only when one subtable has both, so a lookup too large for
// one subtable is split by ranges of the glyphs with an entry, and every
// subtable has the exits of all glyphs: the first subtable that has the
// entry of a glyph joins it. Anchors of equal bytes count once in each
// role, as the layout may share them; a glyph with both anchors counts its
// record in each role, which errs on the large side.
void appendSubtables(Lookup &lookup, const std::vector<CursiveAttachment> &glyphs) {
  std::vector<std::size_t> entries;
  std::size_t exitsSize = cursivePosHeaderSize;
  DistinctAnchors distinctExits;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].entry) entries.push_back(i);
    if (glyphs[i].exit) exitsSize += cursiveRecordSize({glyphs[i].glyph, {}, glyphs[i].exit}, distinctExits);
  }
  DistinctAnchors distinctEntries;
  appendWithinOffsetReach(
      lookup.subtables, entries.size(), exitsSize,
      [&](std::size_t item, bool opensRange) {
        if (opensRange) distinctEntries.clear();
        const CursiveAttachment &glyph = glyphs[entries[item]];
        return cursiveRecordSize({glyph.glyph, glyph.entry, {}}, distinctEntries);
      },
      [&](std::size_t begin, std::size_t end) {
        std::vector<CursiveAttachment> some;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
          bool inRange = glyphs[i].entry && begin < end && i >= entries[begin] && i <= entries[end - 1];
          if (inRange)
            some.push_back(glyphs[i]);
          else if (glyphs[i].exit)
            some.push_back({glyphs[i].glyph, {}, glyphs[i].exit});
        }
        return writeCursivePos(some);
      });
}

}  // namespace

void parseCursiveBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                      LookupCompilation &compilation, const util::String &firstKeyword) {
  lookup.table = LayoutTable::GPOS;
  requireLookupType(preprocessor.diagnostics(), preprocessor.position(), lookup, LookupType::CursivePos);
  SourceAnchors anchors(preprocessor, font, compilation);
  std::vector<CursiveGlyph> named;
  std::unordered_map<GlyphId, std::size_t> placeOf;
  std::vector<GlyphId> glyphs;
  util::String word = firstKeyword;
  for (;;) {
    bool entry = word == "entry";
    preprocessor.peek(0);  // queued, so that its position is known
    PreprocessorPosition listPosition = preprocessor.position();
    glyphs.clear();
    appendGlyphList(preprocessor, font, groups, glyphs);
    SourceAnchor anchor = anchors.parse();
    if (preprocessor.peek(0) == "<") {
      preprocessor.report(preprocessor.position())
          << "Too many anchors: " << (entry ? "an \"entry\"" : "an \"exit\"") << " line has one." << std::endl;
      while (preprocessor.peek(0) == "<") anchors.parse();
    }
    for (GlyphId glyph : glyphs) {
      auto [place, added] = placeOf.try_emplace(glyph, named.size());
      if (added) named.push_back({glyph, {}, {}});
      std::optional<SourceAnchor> &slot = entry ? named[place->second].entry : named[place->second].exit;
      if (slot) {
        preprocessor.report(listPosition) << "Double " << (entry ? "entry" : "exit") << " anchor for glyph \""
                                          << font.glyphName(glyph) << "\"." << std::endl;
        continue;
      }
      slot = anchor;
    }
    expectEnd(preprocessor);
    preprocessor.peek(0);
    PreprocessorPosition wordPosition = preprocessor.position();
    word = preprocessor.next();
    if (word == "}") break;
    if (word != "entry" && word != "exit") {
      preprocessor.report(wordPosition) << "\"entry\" or \"exit\" expected instead of \"" << word << "\"."
                                        << std::endl;
      skipToClosingBrace(preprocessor);
      return;
    }
  }

  std::sort(named.begin(), named.end(), [](const CursiveGlyph &a, const CursiveGlyph &b) { return a.glyph < b.glyph; });
  std::vector<CursiveAttachment> attachments;
  attachments.reserve(named.size());
  for (const CursiveGlyph &glyph : named) {
    CursiveAttachment &attachment = attachments.emplace_back(CursiveAttachment{glyph.glyph, {}, {}});
    if (glyph.entry) attachment.entry = anchors.write(*glyph.entry, glyph.glyph);
    if (glyph.exit) attachment.exit = anchors.write(*glyph.exit, glyph.glyph);
  }
  appendSubtables(lookup, attachments);
}
