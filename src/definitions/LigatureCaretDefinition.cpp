/*
 * Parses a carets definition: first a glyph list, then caret tokens until ";" or a top-level
 * keyword. Each caret is held with its position, so a missing point can be reported for each glyph
 * that lacks it. Each glyph that is new to the CaretTable then gets the carets, with point carets
 * resolved to an x through its outline, and stored in x order. sortedLigatureCarets copies the map
 * out in its ascending glyph order.
 */
#include "definitions/LigatureCaretDefinition.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <utility>

#include "definitions/SourceAnchors.h"
#include "font/ContourList.h"
#include "font/Font.h"
#include "font/Glyph.h"
#include "glyphsets/GlyphList.h"
#include "source/ParserPrimitives.h"

namespace {

// A caret as written, with where its point number was written.
struct WrittenCaret {
  CaretValue value;
  // The position of the caret's "<" or number, where a point missing from some glyph's outline is
  // reported.
  PreprocessorPosition position;
};

// These tokens end the caret list. A keyword ends it too, so a definition that lacks its ";" does
// not consume the next definition.
bool endsDefinition(const util::String &token) {
  return token == ";" || token == "group" || token == "lookup" || token == "feature" || token == "script" ||
         token == "carets";
}

}  // namespace

void parseLigatureCarets(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, CaretTable &carets) {
  preprocessor.skip(1);
  auto list = parseGlyphList(preprocessor, font, groups);
  std::vector<WrittenCaret> written;
  PreprocessorPosition position;
  for (;;) {
    // Taken before peeking, as the parsing primitives take theirs.
    position = preprocessor.position();
    if (preprocessor.atEnd() || endsDefinition(preprocessor.peek(0))) break;
    util::String token = preprocessor.peek(0);
    if (token == "<") {
      preprocessor.skip(1);
      expectSymbol(preprocessor, ":");
      // Format 2 carries the contour point number, with coordinate 0.
      CaretValue caret{2, 0, std::uint16_t(expectNumber(preprocessor, 0, 65535)), false};
      expectSymbol(preprocessor, ">");
      if (font.hasCffOutlines()) {
        // CFF outlines number no points; the caret goes on at x = 0.
        preprocessor.report(position) << "The caret \"<: " << caret.pointIndex
                                      << ">\" needs a contour point, which CFF outlines do not have: write its x "
                                         "coordinate."
                                      << std::endl;
        caret = CaretValue{1, 0, 0, false};
      }
      written.push_back({caret, position});
    } else if (token == "-" || token == "+" || (!token.empty() && token[0] >= '0' && token[0] <= '9')) {
      CaretValue caret{1, std::int16_t(expectNumber(preprocessor, -32768, 32767)), 0, false};
      written.push_back({caret, position});
    } else {
      preprocessor.report(position) << "Caret value expected instead of \"" << token << "\"." << std::endl;
      // The bad token is skipped so that the loop always advances.
      preprocessor.skip(1);
    }
  }
  // position is the one taken in the loop's last pass, which is where the ending token stands.
  if (written.empty())
    preprocessor.report(position) << "Caret value expected instead of \"" << preprocessor.peek(0) << "\"." << std::endl;
  // The keyword of the next definition is left to it, reported once.
  if (preprocessor.atEnd() || preprocessor.peek(0) == ";")
    expectSymbol(preprocessor, ";");
  else if (!written.empty())
    preprocessor.report(position) << "\";\" expected instead of \"" << preprocessor.peek(0) << "\"." << std::endl;
  // Without carets no glyph is entered, so later definitions may still give carets to these
  // glyphs.
  if (written.empty()) return;

  // The outline is loaded only when some caret refers to a contour point.
  bool hasPoints = std::any_of(written.begin(), written.end(),
                               [](const WrittenCaret &caret) { return caret.value.format == 2; });
  std::set<std::uint16_t> given;  // by this definition: a glyph listed twice gets the same carets
  for (std::uint16_t glyphId : list->glyphs) {
    // try_emplace inserts an empty vector only for a glyph that has no carets yet; an existing
    // entry is left untouched.
    auto [entry, added] = carets.try_emplace(glyphId);
    if (!added) {
      // A repeat within this list was already served by this definition, so only glyphs from
      // earlier definitions are reported.
      if (given.count(glyphId) == 0)
        preprocessor.report(list->position) << "Glyph \"" << font.glyphName(glyphId) << "\" already has carets."
                                            << std::endl;
      continue;
    }
    given.insert(glyphId);
    // Each caret with the x coordinate it is ordered by.
    std::vector<std::pair<std::int32_t, CaretValue>> ordered;
    OpenType::ContourList outline;
    if (hasPoints) outline = font.glyph(glyphId)->points();
    for (const WrittenCaret &caret : written) {
      // A point caret whose point is missing keeps its stored coordinate, 0, as its sort key.
      std::int32_t x = caret.value.coordinate;
      if (caret.value.format == 2) {
        if (caret.value.pointIndex < outline.pointCount())
          x = outline.points()[caret.value.pointIndex].x;
        else
          reportMissingPoint(preprocessor, caret.position, font.glyphName(glyphId), caret.value.pointIndex,
                             outline.pointCount());
      }
      ordered.push_back({x, caret.value});
    }
    // stable_sort keeps the written order for equal x. For example, 300, <:4> at x 120, and 120
    // end up as <:4>, 120, 300.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &caret : ordered) entry->second.push_back(caret.second);
  }
}

// std::map iterates in ascending glyph order, so the vector comes out already sorted.
std::vector<LigatureCarets> sortedLigatureCarets(const CaretTable &carets) {
  std::vector<LigatureCarets> ligatures;
  ligatures.reserve(carets.size());
  for (const auto &[glyph, values] : carets) ligatures.push_back({glyph, values});
  return ligatures;
}
