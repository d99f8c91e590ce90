#pragma once

#include "definitions/Lookup.h"

// Reads reverse chaining substitution rules up to and including the closing
// "}" (the first "reverse" is already consumed):
//   reverse [ "(" backtrack lists ")" ] input list [ "(" lookahead lists ")" ] -> substitutes ;
// The backtrack and lookahead are written as in context rules; the one input
// list is paired with the substitutes by position, or all of its glyphs with
// a single substitute. Each rule becomes a reverse chaining single
// substitution subtable (GSUB type 8), in the written order. A rule of the
// wrong shape is reported and dropped; a rule that begins with another word
// abandons the body up to its "}".
void parseReverseBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup);
