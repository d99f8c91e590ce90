#pragma once

// 'CFF ' tables built by code, byte by byte like the fixture fonts of
// FontBuilder.h, for the reader of their glyph names and the fuzzer's seeds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/FontBuilder.h"

namespace fixture {

// An INDEX of the objects, with offsets of the fewest bytes that hold them
// unless offSize is given.
std::string cffIndex(const std::vector<std::string> &objects, std::uint8_t offSize = 0);

// A DICT operand of five bytes (29 and a 32-bit integer), whatever its value.
std::string cffInteger(std::int32_t value);

// A charset of format 0: a SID, or a CID, for each glyph after glyph 0.
std::string cffCharset0(const std::vector<std::uint16_t> &numbers);

// A range of a charset of format 1 or 2: first, first + 1, ... first + left.
struct CffRange {
  std::uint16_t first, left;
};
std::string cffCharsetRanges(std::uint8_t format, const std::vector<CffRange> &ranges);

// A table laid out in this order: the header, a Name INDEX naming each font
// "F", the Top DICT INDEX, the String INDEX, an empty Global Subr INDEX, the
// charset and a CharStrings INDEX of an endchar for each glyph. Each font's
// Top DICT holds the ROS operator first for a CID-keyed font, then topDict,
// then the charset and the CharStrings offsets as five-byte operands.
struct CffFields {
  std::uint16_t glyphCount = 1;
  std::vector<std::string> strings = {};  // SIDs 391, 392, ...
  // A custom charset's bytes, from its format; when empty, the charset
  // offset is the predefined charset's number.
  std::string charset = {};
  std::int32_t predefinedCharset = 0;
  bool cidKeyed = false;
  std::string topDict = {};
  // To build broken tables: the number of fonts; bytes of the String INDEX
  // or of the Top DICT instead of those built; offsets other than where the
  // charset and the CharStrings INDEX are; a Top DICT without either
  // offset; the charset after the CharStrings INDEX, at the end.
  std::uint16_t fontCount = 1;
  std::optional<std::string> rawStringIndex = {};
  std::optional<std::string> rawTopDict = {};
  std::optional<std::int32_t> charsetOffset = {};
  std::optional<std::int32_t> charStringsOffset = {};
  bool withCharset = true;
  bool withCharStrings = true;
  bool charsetAtEnd = false;
};
std::string cffTable(const CffFields &fields);

// A font with CFF outlines (sfnt version 'OTTO') around the table: 'CFF ',
// head, hhea, hmtx (500 units for each glyph), maxp version 0.5 and post
// version 3.0, in tag order.
FontBuilder cffFont(const std::string &cff, std::uint16_t glyphCount);

}  // namespace fixture
