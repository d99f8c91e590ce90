#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "font/GlyphData.h"
#include "sfnt/Block.h"
#include "sfnt/FontFile.h"
#include "sfnt/PostTable.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {

// Names for the glyphs that a font's post table leaves unnamed, made up as
// fontTools makes them, so that a source names such a glyph as fontTools
// shows it:
// - Version 3.0 names no glyph. Glyph 0 is ".notdef". Any other glyph that a
//   Unicode subtable of cmap maps a character to is named after the lowest
//   such character (codePointGlyphName); when that name is taken by a glyph of
//   lower id, ".alt1" is added, ".alt2" for the next, and so on. Every other
//   glyph is named by its id (numberedGlyphName).
// - Version 2.0 may leave a glyph without a name (past its names, or with an
//   empty one); such a glyph is named by its id.

// "glyph" and the id in five digits: "glyph00012".
util::String numberedGlyphName(GlyphId id);

// The glyph name for a character: its standard name ("A", "fi"), else "uni"
// and four hexadecimal digits up to U+FFFF ("uni0411"), "u" and five or more
// past it ("u1F600").
util::String codePointGlyphName(char32_t codePoint);

// For each of glyphCount glyphs, the lowest character that a Unicode subtable
// of the cmap maps to it: a subtable of platform 0, or of platform 3 with
// encoding 0, 1 or 10, in format 0, 2, 4, 6, 12 or 13. A subtable that maps a
// character twice maps it as its last mapping to a glyph other than 0 says;
// characters mapped to glyph 0 or past the glyphs name nothing, and format 4
// leaves its last segment out.
std::vector<std::optional<char32_t>> lowestCharacters(const util::CountedPointer<Block> &cmap,
                                                      std::size_t glyphCount);

// The names of glyphCount glyphs of a font whose post table names none, from
// its cmap; an empty reference for a font without one.
std::vector<util::String> glyphNamesFromCmap(const util::CountedPointer<Block> &cmap, std::size_t glyphCount);

// Names the glyphs that `names` leaves empty, `names` holding post's name of
// each glyph read. Returns the names made up, with their glyph ids; `names`
// then holds views of them.
std::vector<std::pair<GlyphId, util::String>> nameUnnamedGlyphs(FontFile &font, const PostTable &post,
                                                                std::vector<std::string_view> &names);

}  // namespace OpenType
