#pragma once

#include <cstdint>
#include <vector>

#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"

// Reads a context rule and its nested lookup references up to and including
// the closing "}" (the word "context" is already consumed):
//   context [ "(" backtrack lists ")" ] input lists [ "(" lookahead lists ")" ] ;
//   sub|pos <index in the input> <lookup name> ; ... }
// The first reference puts the lookup in GSUB ("sub") or GPOS ("pos"); a
// rule without references leaves the lookup without a table, to be placed
// by LookupPlacement, and has the type of a GSUB context lookup until then.
// The lookup gets one Format 3 context subtable (chaining context when it
// has backtrack or lookahead lists), whose lookup records are written when
// its table is assembled; the assembly may write consecutive rules of one
// lookup again as one Format 1 or 2 subtable.
void parseContextBody(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups, Lookup &lookup,
                      LookupCompilation &compilation);

// The glyph lists of a backtrack or lookahead, the "(" already consumed, up to
// the closing ")", which is consumed; at least one.
void parseParenthesisedLists(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                             std::vector<std::vector<std::uint16_t>> &lists);

// Each list as a Coverage lists its glyphs: once, in ascending order.
void sortAndRemoveRepeats(std::vector<std::vector<std::uint16_t>> &lists);
