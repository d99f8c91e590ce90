#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace OpenType {

// The strings that every CFF font names by SIDs 0 to 390 without storing
// them; the lists are generated, see CffStandardStrings.cpp.
inline constexpr std::uint16_t cffStandardStringCount = 391;

// The standard string of a SID below cffStandardStringCount.
std::string_view cffStandardString(std::uint16_t sid);

// The SIDs of the glyphs of the predefined charset that a charset offset of
// 0 (ISOAdobe), 1 (Expert) or 2 (ExpertSubset) stands for, from glyph 0's
// ".notdef"; empty for any other number.
std::span<const std::uint16_t> cffPredefinedCharset(unsigned charset);

}  // namespace OpenType
