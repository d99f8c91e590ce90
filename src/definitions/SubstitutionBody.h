#pragma once

#include "definitions/Lookup.h"

// Reads "sub" rules up to and including the closing "}" (the first "sub" is
// already consumed) and compiles them into the lookup's subtables: single
// (type 1), multiple (2), alternate (3) or ligature (4) substitution.
void parseSubstitutionBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup);

// Makes a single substitution lookup a multiple substitution lookup of the
// same pairs, each glyph substituted by a sequence of one, with the
// subtables of each of its definitions in turn.
void rewriteAsMultipleSubstitution(Lookup &lookup);
