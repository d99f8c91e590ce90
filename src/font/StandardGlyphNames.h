#pragma once

#include <string_view>

namespace OpenType {

// The standard glyph name of a code point ("A", "fi", "Euro"), or an empty
// view when it has none; the list is generated, see StandardGlyphNames.cpp.
std::string_view standardGlyphName(char32_t codePoint);

}  // namespace OpenType
