#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "serializer/TableBlock.h"
#include "sfnt/Block.h"
#include "util/CountedPointer.h"

// One caret of a ligature: Format 1 places it at an x coordinate, Format 2 at
// a contour point of the glyph, Format 3 at an x coordinate adjusted by a
// device table (only read).
struct CaretValue {
  std::uint16_t format = 1;
  std::int16_t coordinate = 0;   // Formats 1 and 3
  std::uint16_t pointIndex = 0;  // Format 2
  bool hasDevice = false;        // Format 3 with a device table that is not NULL

  bool operator==(const CaretValue &) const = default;
};

// The carets of one ligature glyph, in the order a LigGlyph table lists them.
struct LigatureCarets {
  std::uint16_t glyph = 0;
  std::vector<CaretValue> carets;
};

// LigCaretList: the Coverage of the ligatures and a LigGlyph table for each,
// with a CaretValue table for each caret. The ligatures are sorted by glyph,
// each with at least one caret of Format 1 or 2.
util::CountedPointer<TableBlock> writeLigCaretList(std::span<const LigatureCarets> ligatures);

// The ligatures of the LigCaretList the reader stands at, in Coverage Index
// order.
std::vector<LigatureCarets> readLigCaretList(OpenType::BlockReader list);
