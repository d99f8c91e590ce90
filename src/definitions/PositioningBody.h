#pragma once

#include "definitions/Lookup.h"

// Reads "pos" rules up to and including the closing "}" (the first "pos" is
// already consumed) and compiles them into the lookup's subtables: single
// adjustment (type 1) for one glyph list and one value, pair adjustment
// (type 2) for two glyph lists and one or two values. Values past those are
// reported and dropped. A rule of no type, of another type or with other
// value formats than the rule before abandons the body up to its "}".
void parsePositioningBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup);

// Writes a pair adjustment definition that has class subtables again as
// glyph pairs (PairPosFormat1), all its pairs as its rules give them. A class
// subtable decides every pair of the first glyphs it covers, also pairs it
// does not name; a later definition of the lookup with pairs of those first
// glyphs needs them reached, as they are past glyph pairs.
void rewriteAsGlyphPairs(Lookup &lookup);
