#pragma once

#include <cstdint>
#include <vector>

#include "definitions/Feature.h"
#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"
#include "definitions/Script.h"
#include "serializer/BlockGraphTable.h"
#include "util/CountedPointer.h"

namespace OpenType {
class Font;
}

// Builds GSUB or GPOS from the table's lookups: merges consecutive
// definitions of one lookup, writes the LookupList, the FeatureList of the
// features that have lookups in this table, and the ScriptList; completes the
// context subtables of this table and reports lookups no feature or context
// rule uses. featureUsed (one per feature, shared by both tables) is set for
// every feature a language system names. Without lookups the same reports
// are made and no table is returned (an empty reference).
util::CountedPointer<BlockGraphTable> assembleLayoutTable(
    const std::vector<util::CountedPointer<Script>> &scripts, const std::vector<util::CountedPointer<Feature>> &features,
    std::vector<std::uint8_t> &featureUsed, std::vector<util::CountedPointer<Lookup>> &lookups,
    LookupCompilation &compilation, Diagnostics &diagnostics, OpenType::Font &font, LayoutTable table);

// Reports the feature's lookup names that matched no lookup of either table.
void reportLookupsNotFound(Feature &feature, Diagnostics &diagnostics);
