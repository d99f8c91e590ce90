#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "definitions/Feature.h"
#include "definitions/Lookup.h"
#include "definitions/LookupCompilation.h"
#include "definitions/Script.h"
#include "opentype/AlternateSubst.h"
#include "opentype/ChainContext.h"
#include "opentype/CursivePos.h"
#include "opentype/LigatureSubst.h"
#include "opentype/LookupType.h"
#include "opentype/MarkBasePos.h"
#include "opentype/MarkLigPos.h"
#include "opentype/MultipleSubst.h"
#include "opentype/PairPos.h"
#include "opentype/ReverseChainSingleSubst.h"
#include "opentype/SinglePos.h"
#include "opentype/SingleSubst.h"
#include "serializer/BlockGraphTable.h"
#include "sfnt/Block.h"
#include "sfnt/Tag.h"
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
// are made and, unless keepWhenEmpty, no table is returned (an empty
// reference).
util::CountedPointer<BlockGraphTable> assembleLayoutTable(
    const std::vector<util::CountedPointer<Script>> &scripts, const std::vector<util::CountedPointer<Feature>> &features,
    std::vector<std::uint8_t> &featureUsed, std::vector<util::CountedPointer<Lookup>> &lookups,
    LookupCompilation &compilation, Diagnostics &diagnostics, OpenType::Font &font, LayoutTable table,
    bool keepWhenEmpty = false);

// Reports the feature's lookup names that matched no lookup of either table.
void reportLookupsNotFound(Feature &feature, Diagnostics &diagnostics);

// A subtable of a GSUB or GPOS lookup as read; the lookup's type tells
// which kind of lookup shares a structure (a context or a chaining context,
// marks on bases or on marks).
using DecodedSubtable =
    std::variant<std::vector<GlyphSubstitute>, std::vector<DecodedSequence>, std::vector<DecodedAlternateSet>,
                 std::vector<DecodedLigature>, DecodedContext, DecodedReverseChain, DecodedSinglePos,
                 DecodedPairPosFormat1, DecodedPairPosFormat2, std::vector<DecodedCursiveGlyph>,
                 DecodedMarkAttachment, DecodedMarkLigPos>;

// A lookup as read. Extension subtables are unwrapped: the type is that of
// the subtables they hold, and extension tells that they were there (an
// Extension lookup without subtables keeps the Extension type).
struct DecodedLookup {
  LookupType type;
  std::uint16_t flags;
  std::optional<std::uint16_t> markFilteringSet;  // with the UseMarkFilteringSet flag (0x0010)
  bool extension = false;
  std::vector<DecodedSubtable> subtables;
};

// A language system as read: feature indices into the table's FeatureList.
struct DecodedLanguageSystem {
  std::uint16_t requiredFeature = 0xFFFF;  // none
  std::vector<std::uint16_t> features;
};

struct DecodedScript {
  OpenType::Tag tag;
  std::optional<DecodedLanguageSystem> defaultLanguage;
  std::vector<std::pair<OpenType::Tag, DecodedLanguageSystem>> languages;
};

struct DecodedFeature {
  OpenType::Tag tag;
  bool hasParameters = false;  // FeatureParams not NULL
  std::vector<std::uint16_t> lookups;  // indices into the LookupList
};

// GSUB or GPOS as read: its ScriptList, FeatureList and LookupList, in
// their orders.
struct DecodedLayoutTable {
  std::vector<DecodedScript> scripts;
  std::vector<DecodedFeature> features;
  std::vector<DecodedLookup> lookups;
  bool hasFeatureVariations = false;  // version 1.1: FeatureVariations not NULL
};

// Reads a GSUB or GPOS table of version 1.0 or 1.1 (whose
// FeatureVariations are not read). A structure that cannot be read throws
// OpenType::Exception, whose context names the table, and the lookup and
// subtable where the structure belongs to one; its message gives the
// offset from the start of the table.
DecodedLayoutTable readLayoutTable(util::CountedPointer<OpenType::Block> table, LayoutTable which);
