#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "opentype/LookupType.h"
#include "opentype/SingleSubst.h"
#include "serializer/TableBlock.h"
#include "source/Preprocessor.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {
class Font;
}
class GroupTable;
struct PositioningRules;
struct LookupCompilation;

// LookupFlag bits.
enum : std::uint16_t {
  RightToLeft = 0x0001,
  IgnoreBaseGlyphs = 0x0002,
  IgnoreLigatures = 0x0004,
  IgnoreMarks = 0x0008,
  UseMarkFilteringSet = 0x0010,
  MarkAttachmentTypeMask = 0xFF00,
};

// A named lookup: its table, its lookup type, the LookupFlag word and the
// subtables in LookupTable order. The body's first word fixes the table, a
// context body's first reference; the first rule fixes the type. A body
// that gives neither has been reported.
class Lookup {
 public:
  virtual ~Lookup() = default;

  PreprocessorPosition position;
  util::String name;
  std::optional<LayoutTable> table;
  std::optional<LookupType> type;
  std::uint16_t flags = 0;
  std::optional<std::uint16_t> markFilteringSet;  // with UseMarkFilteringSet
  std::vector<util::CountedPointer<TableBlock>> subtables;
  // A single substitution lookup's pairs, sorted by glyph, of each of its
  // definitions, for a multiple substitution of its name to take it in
  // (see SubstitutionBody.h).
  std::vector<std::vector<GlyphSubstitute>> singleSubstitutions;
  // A pair adjustment definition's first glyphs, sorted; where it has class
  // subtables, the first glyphs they cover, and its rules, to write its
  // pairs again as glyph pairs (see PositioningBody.h).
  std::vector<std::uint16_t> pairFirstGlyphs;
  std::vector<std::uint16_t> classFirstGlyphs;
  std::shared_ptr<const PositioningRules> pairRules;
  // A pair adjustment definition whose values set only XPlacement: where
  // its first value is and what it is, for a warning when a kerning feature
  // applies it.
  std::optional<PreprocessorPosition> placementOnlyPosition;
  std::int16_t placementOnlyValue = 0;
};

// Puts lookup definitions into the lists of their tables, in source order.
// A context rule without references goes with the definitions of its name
// and flags right before or after it (the first that has a table): they
// become one lookup. Without such a neighbour it goes into GSUB.
class LookupPlacement {
 public:
  explicit LookupPlacement(LookupCompilation &compilation) : compilation_(compilation) {}

  // A definition whose body gave it no table, having been reported, is
  // left out.
  void add(const util::CountedPointer<Lookup> &lookup);
  // Places the definitions still waiting for a neighbour; call after the
  // last definition.
  void finish();

  std::vector<util::CountedPointer<Lookup>> substitutions;
  std::vector<util::CountedPointer<Lookup>> positionings;

 private:
  // Gives the definition, a context rule without references unless it has
  // its table already, the table and the type of context lookup there.
  void place(const util::CountedPointer<Lookup> &lookup, LayoutTable table);
  void placeWaiting(LayoutTable table);
  // Sets the table in the records of the subtables of such definitions.
  void setRecordTables(std::span<const util::CountedPointer<Lookup>> lookups, LayoutTable table);

  LookupCompilation &compilation_;
  util::CountedPointer<Lookup> previous_;
  // Context rules without references that no definition before them placed.
  std::vector<util::CountedPointer<Lookup>> waiting_;
};

// No lookup format matches a lookup body.
class UnknownLookupException {};

// "lookup name { ignore ... ; <body> }", the keyword still unread. The body
// is one of substitution rules ("sub"), positioning rules ("pos"), mark
// attachment lines ("mark", "base"), cursive attachment lines ("entry",
// "exit"), reverse chaining substitution rules ("reverse") or a context rule
// ("context").
// Context rules register their subtables with the compilation, which
// completes them once all lookups are known.
util::CountedPointer<Lookup> parseLookup(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                                         LookupCompilation &compilation);

// Fixes the lookup type on the first rule; a rule of another type is reported
// and the position thrown so that the rest of the lookup body is abandoned.
void requireLookupType(Diagnostics &diagnostics, const PreprocessorPosition &position, Lookup &lookup,
                       LookupType type);

// Consumes tokens up to and including the next "}" or to the end of input.
void skipToClosingBrace(Preprocessor &preprocessor);
