#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <utility>
#include <vector>

#include "source/Preprocessor.h"
#include "util/CountedPointer.h"

namespace OpenType {
class Font;
}
class GroupTable;

// Glyph ids as written in the source, with the position of the list's first
// token. Order is kept and a glyph may repeat, except in the lists of named
// groups, which are sorted and free of duplicates.
class GlyphList {
 public:
  GlyphList() = default;
  explicit GlyphList(PreprocessorPosition position) : position(std::move(position)) {}
  virtual ~GlyphList() = default;

  std::vector<std::uint16_t> glyphs;
  PreprocessorPosition position;
};

// A glyph name, "@group", or a bracketed list of names, ranges "a - d",
// groups, nested lists and differences "X - Y". Unknown names and groups are
// reported; the list is returned in any case, possibly empty.
util::CountedPointer<GlyphList> parseGlyphList(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups);
// The same, appending the list's glyphs to the caller's.
void appendGlyphList(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                     std::vector<std::uint16_t> &glyphs);

// Removes every item whose glyph equals the glyph of the item kept before it
// (the items are sorted by glyph) and returns the removed glyphs in the order
// met, for the duplicate messages.
template <class Item, class GlyphOf>
GlyphList removeRepeatedGlyphs(std::vector<Item> &items, GlyphOf glyphOf) {
  GlyphList removed;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (kept > 0 && glyphOf(items[kept - 1]) == glyphOf(items[i])) {
      removed.glyphs.push_back(glyphOf(items[i]));
    } else {
      if (kept != i) items[kept] = std::move(items[i]);  // never onto itself, which would empty it
      ++kept;
    }
  }
  items.resize(kept);
  return removed;
}

// "[ a b ]": every glyph's name followed by a space, in list order.
void writeGlyphList(std::ostream &stream, const GlyphList &list, OpenType::Font &font);

// Ascending left minus ascending right, as multisets; the result ascends.
std::vector<std::uint16_t> glyphDifference(const std::vector<std::uint16_t> &left,
                                           const std::vector<std::uint16_t> &right);

// Whether the font has a glyph of that name, whose id it sets.
bool findGlyphId(OpenType::Font &font, const util::String &name, std::uint16_t &id);

// Whether a token, the next one, cannot belong to a rule of a body whose
// rules start with keyword: the end of the source (the empty token), the "}"
// that closes the body, or the keyword of the next rule when the font has no
// glyph of that name. A rule whose ";" is missing ends there.
inline bool endsRule(const util::String &token, OpenType::Font &font, std::string_view keyword) {
  std::uint16_t id;
  return token.empty() || token == "}" || (token.view() == keyword && !findGlyphId(font, token, id));
}
