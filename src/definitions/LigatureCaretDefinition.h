#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "opentype/LigCaretList.h"
#include "source/Preprocessor.h"

namespace OpenType {
class Font;
}
class GroupTable;

// The carets of every ligature glyph given some, by glyph.
using CaretTable = std::map<std::uint16_t, std::vector<CaretValue>>;

// "carets <glyph list> <caret> ... ;", starting at the keyword: a number is a
// caret at that x coordinate, "<: n>" one at the glyph's contour point n.
// Every glyph of the list gets the carets, ordered by their x coordinates (a
// point caret by its point's, as the outline places it) and otherwise as
// written. Reported: a point past a glyph's points (at the "<"), a glyph
// given carets by an earlier definition (at the list), a token that is no
// caret (the definition goes on after it), and a definition without carets.
// A top-level keyword ends a definition that lacks its ";" and is left to
// the next definition.
void parseLigatureCarets(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, CaretTable &carets);

// The table in the order writeLigCaretList takes.
std::vector<LigatureCarets> sortedLigatureCarets(const CaretTable &carets);
