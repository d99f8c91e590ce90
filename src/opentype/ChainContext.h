#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "opentype/Context.h"

// ChainContextSubstFormat3 and ChainContextPosFormat3, which share their
// layout. The backtrack lists are given in text order and written nearest to
// the input first; each list is sorted and free of duplicates.
ContextSubtable writeChainContextFormat3(std::span<const std::vector<std::uint16_t>> backtrack,
                                         std::span<const std::vector<std::uint16_t>> input,
                                         std::span<const std::vector<std::uint16_t>> lookahead);

// ChainContextSubstFormat1 and ChainContextPosFormat1: every list of every
// rule is one glyph. The rules of one first glyph are tried in the order
// given.
RuleSetSubtable writeChainContextFormat1(std::span<const ContextRule> rules);

// ChainContextSubstFormat2 and ChainContextPosFormat2: in each part every two
// lists of the rules are equal or apart (see ContextClassRun), each distinct
// list a class of the part's ClassDef. A part that no rule has gets a NULL
// ClassDef offset. The rules of one first class are tried in the order given.
RuleSetSubtable writeChainContextFormat2(std::span<const ContextRule> rules);

// A ChainContextSubst or ChainContextPos subtable of Format 1, 2 or 3.
DecodedContext readChainContext(OpenType::BlockReader subtable);
