#pragma once

#include <cstdint>

#include "sfnt/Tag.h"
#include "source/Preprocessor.h"
#include "util/String.h"

namespace OpenType {
class BlockWriter;
}

// Each expect primitive consumes exactly one token (two for a signed number),
// reports a uniform error when its shape is wrong, and returns a usable value
// either way so that parsing can go on.
bool expectSymbol(Preprocessor &preprocessor, const util::String &text);
// One to four bytes padded with spaces; the tag of value 0 after an error.
OpenType::Tag expectTag(Preprocessor &preprocessor);
util::String expectIdentifier(Preprocessor &preprocessor);
std::int16_t expectNumber(Preprocessor &preprocessor);

// A positioning value: the fields given and the ValueFormat bits naming them.
struct ValueRecord {
  enum : std::uint16_t { XPlacementBit = 0x1, YPlacementBit = 0x2, XAdvanceBit = 0x4, YAdvanceBit = 0x8 };
  std::int16_t XPlacement = 0;
  std::int16_t YPlacement = 0;
  std::int16_t XAdvance = 0;
  std::int16_t YAdvance = 0;
  std::uint16_t format = 0;
};

// Fields in the order XPlacement, YPlacement, XAdvance, YAdvance, separated by
// commas; an empty place leaves its field out.
ValueRecord parseValueRecord(Preprocessor &preprocessor);
// Writes the fields whose format bits are set, in format order.
void writeValueRecord(const ValueRecord &record, OpenType::BlockWriter &writer);

// Lexicographic over XPlacement, YPlacement, XAdvance, YAdvance as signed
// numbers; the format takes no part.
bool operator<(const ValueRecord &a, const ValueRecord &b);
bool operator>(const ValueRecord &a, const ValueRecord &b);

// Fixes the lookup type on the first rule; a rule of another type is reported
// and the position thrown so that the rest of the lookup body is abandoned.
void requireLookupType(const PreprocessorPosition &position, int &lookupType, int type);
