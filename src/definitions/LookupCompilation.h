#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "opentype/Context.h"
#include "opentype/LookupType.h"
#include "serializer/OffsetWriter.h"
#include "source/Preprocessor.h"
#include "util/String.h"

// A lookup applied by a context rule: by name, at an index of the input
// sequence.
struct NestedLookupReference {
  PreprocessorPosition position;
  std::uint16_t sequenceIndex;
  util::String lookupName;
};

// A context rule whose nested lookups are found once all lookups are known,
// when the table of the context lookup is assembled. The rule is compiled as
// a Format 3 subtable of its own; the assembly writes the rules of a lookup
// again in Format 1 or 2 where that is smaller, and the record then stands at
// the rule's table there.
struct ContextRecord {
  LayoutTable table;
  ContextSubtable subtable;
  std::vector<NestedLookupReference> references;
  ContextRule rule;
};

// The AnchorPoint field of an AnchorFormat2 table, to be filled with the
// number of the glyph's contour point at (x, y) once all lookups are
// compiled; the point is added to the glyph when it has none there.
struct PendingAnchorPoint {
  PreprocessorPosition position;  // of the anchor in the source
  std::uint16_t glyph;
  std::int16_t x;
  std::int16_t y;
  OffsetWriter pointField;
};

// A glyph that a mark attachment rule attaches as a mark, or that takes
// marks in a mark-to-mark rule.
struct MarkGlyphUse {
  std::uint16_t glyph;
  PreprocessorPosition position;  // of the rule
};

// What compiling the lookups of a source gathers across lookups and
// completes after the last definition.
struct LookupCompilation {
  std::vector<ContextRecord> contextRecords;
  std::vector<PendingAnchorPoint> anchorPoints;  // in the order their tables were written
  std::vector<MarkGlyphUse> markGlyphs;
  // The glyph that composites place where an anchor needs a point, once it is
  // in the font.
  std::optional<std::uint16_t> anchorGlyph;
};
