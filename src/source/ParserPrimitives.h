#pragma once

#include <cstdint>
#include <string_view>

#include "opentype/ValueRecord.h"
#include "sfnt/Tag.h"
#include "source/Preprocessor.h"
#include "util/String.h"

// Each expect primitive consumes exactly one token (two for a signed number),
// reports a uniform error when its shape is wrong, and returns a usable value
// either way so that parsing can go on.
bool expectSymbol(Preprocessor &preprocessor, std::string_view text);
// Consumes the ";" that ends a rule or a definition. When another token
// comes, the ";" is reported missing at the place right after the last token
// read, and nothing is consumed: what follows is read as the next rule or
// definition, so that one forgotten ";" makes one error.
bool expectEnd(Preprocessor &preprocessor);
// One to four bytes padded with spaces; the tag of value 0 after an error.
OpenType::Tag expectTag(Preprocessor &preprocessor);
util::String expectIdentifier(Preprocessor &preprocessor);
// A decimal number with an optional sign token. A number outside minimum to
// maximum is reported ("<what> 40000 is out of range -32768 to 32767.") and
// the nearest bound returned; at the end of input the result is 0.
std::int32_t expectNumber(Preprocessor &preprocessor, std::int32_t minimum, std::int32_t maximum,
                          const char *what = "Number");

// A positioning value: fields in the order XPlacement, YPlacement, XAdvance,
// YAdvance, separated by commas, where an empty place leaves its field out.
// A comma after a value goes on with the same record while it has places
// left; the comma after the fourth place begins the next record. Commas after
// a value that are more than its record has places left are reported, since
// it is unclear how many of them begin the next record.
ValueRecord parseValueRecord(Preprocessor &preprocessor);
