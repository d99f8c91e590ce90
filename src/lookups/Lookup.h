#pragma once

#include <cstdint>
#include <vector>

#include "layout/TableBlock.h"
#include "source/Preprocessor.h"
#include "util/CountedPointer.h"
#include "util/String.h"

namespace OpenType {
class Font;
}
class GroupTable;
struct LookupCompilation;

// Which table a lookup goes to.
enum LookupKind : int { UndecidedLookup = 0, SubstitutionLookup = 1, PositioningLookup = 2 };

// LookupFlag bits.
enum : std::uint16_t {
  IgnoreBaseGlyphs = 0x0002,
  IgnoreLigatures = 0x0004,
  IgnoreMarks = 0x0008,
  MarkAttachmentTypeMask = 0xFF00,
};

// A named lookup: its kind, its OpenType lookup type (0 until the first rule
// fixes it), the LookupFlag word and the subtables in LookupTable order.
class Lookup {
 public:
  virtual ~Lookup() = default;

  PreprocessorPosition position;
  util::String name;
  int kind = UndecidedLookup;
  int type = 0;
  std::uint16_t flags = 0;
  std::vector<util::CountedPointer<TableBlock>> subtables;
};

// No lookup format matches a lookup body.
class UnknownLookupException {};

// "lookup name { ignore ... ; <body> }", the keyword still unread. The body
// is one of substitution rules ("sub"), positioning rules ("pos"), mark
// attachment lines ("mark", "base") or a context rule ("context").
// Context rules register their subtables with the compilation, which
// completes them once all lookups are known.
util::CountedPointer<Lookup> parseLookup(Preprocessor &preprocessor, OpenType::Font &font, GroupTable &groups,
                                         LookupCompilation &compilation);

// Consumes tokens up to and including the next "}" or to the end of input.
void skipToClosingBrace(Preprocessor &preprocessor);
